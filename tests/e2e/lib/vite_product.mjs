// The Vite fixture product in a test home: copied in without its
// dependencies, registered, and previewed with npm working offline from the
// project's own cache. The desktop's opener is a fake that records the
// address it was given in <home>/opened.txt (written whole, so it is read
// only once complete).
import assert from "node:assert/strict";
import { chmodSync, cpSync, existsSync, mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { seedState } from "./state_db.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const fixture = path.join(here, "../fixtures/vite-product");
// tools/test.sh fills this cache from the fixture's lockfile.
export const npmCache = process.env.LUMRA_NPM_CACHE ?? path.resolve(here, "../../../build/npm-cache");

export function assertNpmCacheFilled() {
  assert.ok(existsSync(path.join(npmCache, ".filled")), `no filled npm cache at ${npmCache}: run tools/test.sh once`);
}

// Prepares `home` and answers the product's folder and the environment
// variables the executable needs besides its own, added to `env` (the
// agent's, when a change is to run). `record` adds members to the product's
// registry record.
export function prepareViteProduct(home, { env = {}, record = {} } = {}) {
  const product = path.join(home, "LumraProjects", "vite-product");
  cpSync(fixture, product, { recursive: true, filter: (source) => !source.includes("node_modules") });
  seedState(home, {
    "lumra.aup": { acceptedVersion: "2026-06-04" },
    "lumra.projects": {
      projects: [
        {
          id: "vite-product",
          idea: "Kafe menü sitesi",
          projectDir: product,
          createdAt: Date.UTC(2026, 9, 14),
          ...record,
        },
      ],
    },
  });
  const bin = path.join(home, "fake-bin");
  mkdirSync(bin, { recursive: true });
  writeFileSync(
    path.join(bin, "xdg-open"),
    `#!/bin/sh\nprintf '%s\\n' "$1" > "${home}/opened.tmp" && mv "${home}/opened.tmp" "${home}/opened.txt"\n`,
  );
  chmodSync(path.join(bin, "xdg-open"), 0o755);
  return {
    product,
    env: {
      ...env,
      PATH: `${bin}:${env.PATH ?? process.env.PATH}`,
      npm_config_cache: npmCache,
      npm_config_offline: "true",
      npm_config_audit: "false",
      npm_config_fund: "false",
      npm_config_update_notifier: "false",
    },
  };
}
