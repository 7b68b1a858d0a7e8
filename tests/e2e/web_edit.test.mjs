// Changing a product while looking at it in the browser, with the real
// executable: "Show it on your product" starts the Vite product's preview and
// opens it in the browser once it runs; a note written in the page's edit
// panel reaches the desktop, is acknowledged as accepted, and the change runs
// with the real Claude Code CLI against the model API fake.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { chmodSync, cpSync, existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { LumraApp, waitFor } from "./lib/app.mjs";
import { launchChromium } from "./lib/chromium.mjs";
import { hoverUntilOutlined } from "./lib/edit_proxy.mjs";
import { ModelApiFake } from "./lib/model_api.mjs";
import { pipelineState, waitForStatus } from "./lib/pipeline.mjs";
import { seedState } from "./lib/state_db.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const readJson = (file) => JSON.parse(readFileSync(path.join(here, "../..", file), "utf8"));
const texts = readJson("resources/i18n/tr.json").build.webEdit;
const panelTexts = readJson("resources/editpanel/tr.json");
const fixture = path.join(here, "fixtures/vite-product");
// tools/test.sh fills this cache from the fixture's lockfile.
const npmCache = process.env.LUMRA_NPM_CACHE ?? path.resolve(here, "../../build/npm-cache");

// The Vite product, registered with a specification that carries the model
// fake's product marker (so a change run is answered), and an opener that
// records the address it was given (written whole, so it is read only once
// complete).
function prepareHome(home, agentEnv) {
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
          spec: "# Kafe menüsü FAKE_PRODUCT\n\nMenüyü gösteren tek sayfa.\n",
          createdAt: Date.UTC(2026, 9, 14),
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
    ...agentEnv,
    PATH: `${bin}:${agentEnv.PATH}`,
    npm_config_cache: npmCache,
    npm_config_offline: "true",
    npm_config_audit: "false",
    npm_config_fund: "false",
    npm_config_update_notifier: "false",
  };
}

describe("a product changed from the browser", () => {
  let fake;
  let app;
  let browser;
  let product;

  before(async () => {
    assert.ok(existsSync(path.join(npmCache, ".filled")), `no filled npm cache at ${npmCache}: run tools/test.sh once`);
    fake = await ModelApiFake.start();
    app = await LumraApp.launch({
      prepare: (home) => {
        product = path.join(home, "LumraProjects", "vite-product");
        return prepareHome(home, fake.agentEnv());
      },
    });
    browser = await launchChromium("web-edit");
  });

  after(async () => {
    await browser?.close();
    await app?.dispose();
    await fake?.stop();
  });

  test("the button starts the preview and opens it in the browser once it runs", async () => {
    const { page } = app;
    await page.waitForSelector("[data-testid=project-card] .project-card__open");
    await page.click("[data-testid=project-card] .project-card__open");
    await page.waitForSelector("[data-testid=web-edit-open]");
    assert.equal(await page.$eval("[data-testid=web-edit-open]", (button) => button.textContent), texts.open);

    await page.click("[data-testid=web-edit-open]");
    await page.waitForSelector("[data-testid=web-edit-line]");
    assert.equal(await page.$eval("[data-testid=web-edit-line]", (line) => line.textContent), texts.starting);
    const opened = path.join(app.home, "opened.txt");
    await waitFor(async () => existsSync(opened), "the opener", 120000);
    const state = await pipelineState(app);
    assert.equal(state.previewStatus, "running");
    assert.equal(readFileSync(opened, "utf8").trim(), state.previewUrl);
    assert.deepEqual(await app.invoke("store.snapshot", { name: "webEdit" }), { line: null, openPending: false });
    assert.equal(await page.$("[data-testid=web-edit-line]"), null);
  });

  test("a note from the page's edit panel is accepted and changes the product", async () => {
    const { previewUrl } = await pipelineState(app);
    const page = await browser.newPage();
    await page.setViewport({ width: 1200, height: 800 });
    const framed = page.waitForFrame((frame) => frame.url().includes("/overlay?"), { timeout: 15000 });
    await page.goto(previewUrl);
    await page.waitForFunction(() => document.getElementById("greeting").textContent === "Hoş geldiniz", {
      timeout: 15000,
    });
    const frame = await framed;
    await frame.waitForSelector("#send");
    await frame.click("#mk");
    await hoverUntilOutlined(page, "#title");
    await page.click("#title");
    await frame.waitForFunction(() => document.querySelectorAll(".mark").length === 1, { timeout: 5000 });
    await (await frame.$(".mark textarea")).type("Başlığı büyüt FAKE_CHANGE_EDIT");
    await frame.click("#send");
    await frame.waitForFunction(
      (sent) => document.getElementById("s").textContent === sent,
      { timeout: 30000 },
      panelTexts.res.accepted,
    );
    await page.close();

    const seen = new Set();
    const changed = await waitForStatus(app, ["done", "error"], seen, 240000);
    assert.ok(seen.has("building") || seen.has("testing") || seen.has("reviewing"), [...seen].join(", "));
    assert.equal(changed.status, "done", changed.error);
    assert.match(readFileSync(path.join(product, "LUMRA-CHANGELOG.md"), "utf8"), /\S/);
  });
});
