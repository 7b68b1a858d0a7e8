// The user's own images through the real executable, the real agent CLI and
// the scripted model API: two pictures picked for a built product (the test
// build answers the open dialog from LUMRA_TEST_PICKED_FILES) are copied into
// its public/assets under safe names, "Apply & place" starts a change whose
// prompt names them, and a request made while another one is still in its
// preflight keeps the dialog, its list and its note.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { ModelApiFake } from "./lib/model_api.mjs";
import { launchAtIdeaScreen, startBuild, waitForStatus } from "./lib/pipeline.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const tr = JSON.parse(readFileSync(path.join(here, "../../resources/i18n/tr.json"), "utf8"));

// The cloud service's configuration, the only thing of it a change asks for
// without an account. While held, its answers wait until release(), so a
// change stays in its preflight.
async function startConfigStandIn() {
  const held = [];
  let holding = false;
  let onHeld = () => {};
  const server = createServer((request, response) => {
    if (request.url !== "/api/config") {
      response.writeHead(404).end();
      return;
    }
    const answer = () => response.writeHead(200, { "content-type": "application/json" }).end("{}");
    if (!holding) return answer();
    held.push(answer);
    onHeld();
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    baseUrl: `http://127.0.0.1:${server.address().port}`,
    // Resolves once a request is being held.
    hold() {
      holding = true;
      return new Promise((resolve) => (onHeld = resolve));
    },
    release() {
      holding = false;
      held.splice(0).forEach((answer) => answer());
    },
    stop() {
      this.release();
      server.closeAllConnections();
      return new Promise((resolve) => server.close(resolve));
    },
  };
}

const withLimit = (promise, ms, what) =>
  Promise.race([
    promise,
    new Promise((_, reject) => setTimeout(() => reject(new Error(`timed out waiting for ${what}`)), ms).unref()),
  ]);

const shownPaths = (app) =>
  app.page.$$eval("[data-testid=assets-path]", (items) => items.map((item) => item.textContent));

async function openAndPick(app) {
  await app.page.click("[data-testid=assets-cta]");
  await app.page.waitForSelector("[data-testid=assets-dialog]");
  await app.page.click("[data-testid=assets-pick]");
  await app.page.waitForSelector("[data-testid=assets-description]");
}

describe("the user's own images placed in a built product", () => {
  let fake;
  let config;
  let app;
  let productDir;
  let pictures;
  before(async () => {
    fake = await ModelApiFake.start();
    config = await startConfigStandIn();
    app = await launchAtIdeaScreen(fake, {
      env: { LUMRA_CLOUD_BASE_URL: config.baseUrl },
      // Two pictures of the same name from two folders outside the products.
      prepare: (home) => {
        pictures = ["first", "second"].map((folder) => path.join(home, "Pictures", folder, "Logo.PNG"));
        for (const [index, picture] of pictures.entries()) {
          mkdirSync(path.dirname(picture), { recursive: true });
          writeFileSync(picture, `logo ${index + 1}`);
        }
        return { LUMRA_TEST_PICKED_FILES: pictures.join("\n") };
      },
    });
    await startBuild(app, "Kafem için bir tanıtım sayfası FAKE_PRODUCT");
    const built = await waitForStatus(app, ["done", "error"], new Set(), 240000);
    assert.equal(built.status, "done", built.error);
    productDir = built.projectDir;
    await app.page.waitForSelector("[data-testid=assets-step]");
  });
  after(async () => {
    await app?.dispose();
    await config?.stop();
    await fake?.stop();
  });

  test("two Logo.PNG files become /assets/logo.png and /assets/logo-2.png, placed by a change", async () => {
    await openAndPick(app);
    assert.deepEqual(await shownPaths(app), ["/assets/logo.png", "/assets/logo-2.png"]);
    const assets = path.join(productDir, "public", "assets");
    assert.equal(readFileSync(path.join(assets, "logo.png"), "utf8"), "logo 1");
    assert.equal(readFileSync(path.join(assets, "logo-2.png"), "utf8"), "logo 2");

    // The view only ever names the copies; a path elsewhere is refused.
    await assert.rejects(app.invoke("assets.apply", { paths: [pictures[0]], description: "" }), /must hold references/);

    await app.page.type("[data-testid=assets-description]", "FAKE_CHANGE_EDIT kart görseli olsun");
    await app.page.click("[data-testid=assets-apply]");
    await app.page.waitForSelector("[data-testid=assets-dialog]", { hidden: true });
    const changed = await waitForStatus(app, ["done", "error"], new Set(), 240000);
    assert.equal(changed.status, "done", changed.error);

    const request =
      "Kurucu şu görselleri ekledi (public/assets/, referans yolları: /assets/logo.png, /assets/logo-2.png). " +
      "FAKE_CHANGE_EDIT kart görseli olsun Tam olarak bu yolları kullan ve yer tutucuları bunlarla değiştir.";
    const prompts = (await fake.requests()).map((body) => JSON.stringify(body.messages));
    assert.ok(
      prompts.some((prompt) => prompt.includes(request)),
      "no request to the model API carried the placing request",
    );
  });

  test("a request while another is in its preflight keeps the dialog with its list and note", async () => {
    await app.page.waitForSelector("[data-testid=assets-step]");
    await openAndPick(app);
    // logo.png and logo-2.png are on disk now.
    assert.deepEqual(await shownPaths(app), ["/assets/logo-3.png", "/assets/logo-4.png"]);
    await app.page.type("[data-testid=assets-description]", "üst bilgide");

    const holding = config.hold();
    const typed = app.invoke("pipeline.iterate", { text: "FAKE_CHANGE_EDIT başlığı değiştir" });
    await withLimit(holding, 30000, "the typed change's preflight");
    await app.page.click("[data-testid=assets-apply]");
    await app.page.waitForSelector("[data-testid=assets-line]");
    assert.equal(await app.page.$eval("[data-testid=assets-line]", (line) => line.textContent), tr.build.iterate.busy);
    assert.deepEqual(await shownPaths(app), ["/assets/logo-3.png", "/assets/logo-4.png"]);
    assert.equal(await app.page.$eval("[data-testid=assets-description]", (input) => input.value), "üst bilgide");
    assert.equal(await app.page.$eval("[data-testid=assets-apply]", (button) => button.disabled), false);

    config.release();
    assert.equal((await typed).outcome, "started");
    const changed = await waitForStatus(app, ["done", "error"], new Set(), 240000);
    assert.equal(changed.status, "done", changed.error);
  });
});
