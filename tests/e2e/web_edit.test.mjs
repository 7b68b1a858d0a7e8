// Changing a product while looking at it in the browser, with the real
// executable: "Show it on your product" starts the Vite product's preview and
// opens it in the browser once it runs; a note written in the page's edit
// panel reaches the desktop, is acknowledged as accepted, and the change runs
// with the real Claude Code CLI against the model API fake.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { LumraApp, waitFor } from "./lib/app.mjs";
import { launchChromium } from "./lib/chromium.mjs";
import { hoverUntilOutlined } from "./lib/edit_proxy.mjs";
import { ModelApiFake } from "./lib/model_api.mjs";
import { pipelineState, waitForStatus } from "./lib/pipeline.mjs";
import { assertNpmCacheFilled, prepareViteProduct } from "./lib/vite_product.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const readJson = (file) => JSON.parse(readFileSync(path.join(here, "../..", file), "utf8"));
const texts = readJson("resources/i18n/tr.json").build.webEdit;
const panelTexts = readJson("resources/editpanel/tr.json");
describe("a product changed from the browser", () => {
  let fake;
  let app;
  let browser;
  let product;

  before(async () => {
    assertNpmCacheFilled();
    fake = await ModelApiFake.start();
    app = await LumraApp.launch({
      prepare: (home) => {
        // The specification carries the model fake's product marker, so a
        // change run is answered.
        const prepared = prepareViteProduct(home, {
          env: fake.agentEnv(),
          record: { spec: "# Kafe menüsü FAKE_PRODUCT\n\nMenüyü gösteren tek sayfa.\n" },
        });
        product = prepared.product;
        return prepared.env;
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
