// The session at start-up: credentials read from the host's store, the cloud
// configuration fetched from the (stand-in) service, and nothing secret in
// what the view receives.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { LumraApp, waitFor } from "./lib/app.mjs";
import { CloudStandIn } from "./lib/cloud_standin.mjs";

describe("session start-up", () => {
  let cloud;
  before(async () => {
    cloud = await CloudStandIn.start();
  });
  after(async () => cloud?.stop());

  test("a stored token signs the session in and the cloud configuration arrives", async () => {
    cloud.answer("GET", "/api/config", 200, { managedAi: true, ecosystem: true });
    const app = await LumraApp.launch({
      env: { LUMRA_CLOUD_BASE_URL: cloud.baseUrl },
      prepare: (home) => {
        const folder = path.join(home, ".local/share/studio.daxo.lumra");
        mkdirSync(folder, { recursive: true, mode: 0o700 });
        writeFileSync(path.join(folder, "lumra.token"), "tok-secret-123\n", { mode: 0o600 });
        return {};
      },
    });
    try {
      const session = await waitFor(async () => {
        const state = await app.invoke("store.snapshot", { name: "session" });
        return state.authHydrated && state.managedAi ? state : undefined;
      }, "the hydrated session");
      assert.equal(session.mode, "lumra");
      assert.equal(session.ecosystem, true);
      assert.equal(JSON.stringify(session).includes("tok-secret-123"), false);

      const config = (await cloud.requests()).filter((r) => r.path === "/api/config");
      assert.equal(config.length, 1);
    } finally {
      await app.dispose();
    }
  });

  test("without credentials the session is local and the service being down changes nothing", async () => {
    cloud.answer("GET", "/api/config", 503, { error: "down" });
    const app = await LumraApp.launch({ env: { LUMRA_CLOUD_BASE_URL: cloud.baseUrl } });
    try {
      const session = await waitFor(async () => {
        const state = await app.invoke("store.snapshot", { name: "session" });
        return state.authHydrated ? state : undefined;
      }, "the hydrated session");
      assert.equal(session.mode, "local");
      assert.equal(session.managedAi, false);
    } finally {
      await app.dispose();
    }
  });
});
