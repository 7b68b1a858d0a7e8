// Showing a change on a picture of the product, with the real executable:
// a picked screenshot marked with real mouse events, the saved picture read
// back pixel by pixel, the request that reaches the model API through the
// real agent CLI, and a picture of a running preview's page taken off screen.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { LumraApp, waitFor } from "./lib/app.mjs";
import { CloudStandIn } from "./lib/cloud_standin.mjs";
import { ModelApiFake } from "./lib/model_api.mjs";
import { launchAtIdeaScreen, pipelineState, waitForStatus } from "./lib/pipeline.mjs";
import { decodePng, encodePng } from "./lib/png.mjs";
import { descendantsOf, stillRunningAfter } from "./lib/processes.mjs";
import { assertNpmCacheFilled, prepareViteProduct } from "./lib/vite_product.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const texts = JSON.parse(readFileSync(path.join(here, "../../resources/i18n/tr.json"), "utf8")).build;
const markColors = { red: [0xff, 0x3b, 0x30], blue: [0x0a, 0x84, 0xff], green: [0x30, 0xd1, 0x58] };
const grey = [0x80, 0x80, 0x80];
const white = [0xff, 0xff, 0xff];
const captureBlue = [0x1e, 0x90, 0xff];

// Stroke edges blend into the picture, so a pixel counts as the colour it is
// nearest to among the marks' colours and the picture's own.
const sameColor = (pixel, color) => {
  const distance = (other) => other.reduce((sum, value, i) => sum + (pixel[i] - value) ** 2, 0);
  const nearest = [...Object.values(markColors), grey, white, captureBlue].reduce((best, other) =>
    distance(other) < distance(best) ? other : best,
  );
  return nearest === color && distance(color) < 40 ** 2;
};

// Opens the marking dialog on the picked picture and waits until it is drawn.
async function openMarking(page) {
  await page.click("[data-testid=marking-open]");
  await page.waitForSelector("[data-testid=marking-guide]");
  await page.click("[data-testid=marking-pick]");
  await page.waitForSelector("[data-testid=marking-dialog]");
  await page.waitForFunction(() => document.querySelector("[data-testid=marking-surface]")?.width > 300);
}

// One stroke in `color` from one place of the shown surface to another,
// given as fractions of its shown size, with real mouse events; answers
// where the stroke's middle falls in the picture's own pixels.
async function stroke(page, color, from, to) {
  await page.click(`[data-testid=marking-color-${color}]`);
  const box = await page.$eval("[data-testid=marking-surface]", (surface) => {
    surface.scrollIntoView({ block: "center" });
    const { left, top, width, height } = surface.getBoundingClientRect();
    return { left, top, width, height, imageWidth: surface.width, imageHeight: surface.height };
  });
  const at = ([fx, fy]) => [box.left + fx * box.width, box.top + fy * box.height];
  const [x0, y0] = at(from);
  const [x1, y1] = at(to);
  await page.mouse.move(x0, y0);
  await page.mouse.down();
  for (let step = 1; step <= 8; step++) await page.mouse.move(x0 + ((x1 - x0) * step) / 8, y0 + ((y1 - y0) * step) / 8);
  await page.mouse.up();
  const [mx, my] = [(x0 + x1) / 2, (y0 + y1) / 2];
  return [
    Math.round(((mx - box.left) / box.width) * box.imageWidth),
    Math.round(((my - box.top) / box.height) * box.imageHeight),
  ];
}

const noteFields = (page) =>
  page.$$eval("[data-testid^=marking-note-]", (fields) => fields.map((field) => field.dataset.testid));

describe("marking a picture of a built product", () => {
  let fake;
  let cloud;
  let app;
  let product;
  const picture = () => path.join(product, "lumra-annotation.png");
  const modelRequests = async () =>
    (await cloud.requests()).filter((request) => request.path.startsWith("/api/v1/messages"));

  before(async () => {
    fake = await ModelApiFake.start();
    cloud = await CloudStandIn.start({ modelApi: fake.baseUrl });
    const { ANTHROPIC_BASE_URL, ANTHROPIC_API_KEY, ...tools } = fake.agentEnv();
    app = await launchAtIdeaScreen(
      { agentEnv: () => tools },
      {
        env: { LUMRA_CLOUD_BASE_URL: cloud.baseUrl },
        prepare: (home) => {
          const folder = path.join(home, ".local/share/studio.daxo.lumra");
          mkdirSync(folder, { recursive: true, mode: 0o700 });
          writeFileSync(path.join(folder, "lumra.token"), "tok-e2e\n", { mode: 0o600 });
          // A wide screenshot, so the shown surface is much smaller than the picture.
          const shot = path.join(home, "screenshot.png");
          writeFileSync(shot, encodePng(2400, 1000, () => grey));
          return { LUMRA_TEST_PICKED_FILES: `${shot}\n` };
        },
      },
    );
    await waitFor(async () => {
      const session = await app.invoke("store.snapshot", { name: "session" });
      return session.mode === "lumra" && session.managedAi ? session : undefined;
    }, "the signed-in session with managed AI");
    await app.invoke("pipeline.setIdea", { idea: "Kafem için bir tanıtım sayfası FAKE_PRODUCT" });
    await app.invoke("pipeline.startSpec", { skipSimilar: true });
    await waitForStatus(app, ["review-spec"]);
    await app.invoke("pipeline.confirmBuild", { remote: false });
    const built = await waitForStatus(app, ["done", "error"], new Set(), 240000);
    assert.equal(built.status, "done", built.error);
    product = built.projectDir;
    await app.page.waitForSelector("[data-testid=marking-open]");
  });

  after(async () => {
    await app?.dispose();
    await cloud?.stop();
    await fake?.stop();
  });

  test("strokes land at the picture's own pixels and two colours reach the model as one request with the picture", async () => {
    const { page } = app;
    await openMarking(page);
    assert.ok(await page.$("[data-testid=marking-draw-first]"));
    assert.equal(await page.$eval("[data-testid=marking-submit]", (button) => button.disabled), true);

    const red = await stroke(page, "red", [0.2, 0.3], [0.3, 0.3]);
    const blue = await stroke(page, "blue", [0.6, 0.7], [0.6, 0.8]);
    // Chosen but never drawn with: no note for it.
    await page.click("[data-testid=marking-color-green]");
    assert.deepEqual(await noteFields(page), ["marking-note-red", "marking-note-blue"]);
    assert.ok(await page.$("[data-testid=marking-need-notes]"));

    await page.type("[data-testid=marking-note-red]", "  başlığı büyüt FAKE_CHANGE_EDIT ");
    assert.equal(await page.$eval("[data-testid=marking-submit]", (button) => button.disabled), true);
    await page.type("[data-testid=marking-note-blue]", "butonu ortala");
    assert.equal(await page.$("[data-testid=marking-need-notes]"), null);
    const before = (await modelRequests()).length;
    await page.click("[data-testid=marking-submit]");
    await page.waitForSelector("[data-testid=marking-dialog]", { hidden: true, timeout: 60000 });

    const saved = decodePng(readFileSync(picture()));
    assert.deepEqual([saved.width, saved.height], [2400, 1000]);
    assert.ok(sameColor(saved.pixel(...red), markColors.red), `${saved.pixel(...red)} at ${red}`);
    assert.ok(sameColor(saved.pixel(...blue), markColors.blue), `${saved.pixel(...blue)} at ${blue}`);
    // Five picture pixels wide: a little beside the line is the picture again.
    assert.ok(sameColor(saved.pixel(red[0], red[1] + 6), grey));
    assert.ok(sameColor(saved.pixel(blue[0] + 6, blue[1]), grey));

    const changed = await waitForStatus(app, ["done", "error"], new Set(["building"]), 240000);
    assert.equal(changed.status, "done", changed.error);
    const request = [
      texts.annotate.multiHeader,
      `- ${texts.annotate.colors.red}: başlığı büyüt FAKE_CHANGE_EDIT`,
      `- ${texts.annotate.colors.blue}: butonu ortala`,
    ].join("\n");
    const runs = (await modelRequests()).slice(before).map((r) => JSON.parse(r.body));
    const change = runs.find((body) => JSON.stringify(body).includes(JSON.stringify(request).slice(1, -1)));
    assert.ok(change, "no model request carried the notes");
    assert.ok(JSON.stringify(change).includes(picture()), "the request does not point at the saved picture");
  });

  test("Clear marks lifts the notes, and a change under way keeps the dialog with its marks", async () => {
    const { page } = app;
    await openMarking(page);
    const at = await stroke(page, "green", [0.5, 0.5], [0.55, 0.5]);
    assert.deepEqual(await noteFields(page), ["marking-note-green"]);
    const surfacePixel = () =>
      page.$eval(
        "[data-testid=marking-surface]",
        (surface, [x, y]) => Array.from(surface.getContext("2d").getImageData(x, y, 1, 1).data),
        at,
      );
    const drawn = await surfacePixel();
    assert.ok(sameColor(drawn, markColors.green), `${drawn} at ${at}`);
    await page.click("[data-testid=marking-clear]");
    assert.deepEqual(await noteFields(page), []);
    assert.ok(await page.$("[data-testid=marking-draw-first]"));
    assert.ok(sameColor(await surfacePixel(), grey));

    // Another change's preflight holds the way (the service's configuration
    // answers slowly): the marked picture is refused as busy and keeps its marks.
    await stroke(page, "red", [0.1, 0.1], [0.2, 0.1]);
    await page.type("[data-testid=marking-note-red]", "rengi koyulaştır");
    cloud.answerFirst("GET", "/api/config", [{ status: 503, delayMs: 4000 }]);
    // Commands reach the stand-in in order: once this answers, so has the one above.
    const configAsked = (await cloud.requests()).filter((r) => r.path.startsWith("/api/config")).length;
    await page.evaluate(() => {
      window.__typed = window.__lumra.invoke("pipeline.iterate", { text: "Başlığı değiştir FAKE_CHANGE_EDIT" });
    });
    await waitFor(
      async () => (await cloud.requests()).filter((r) => r.path.startsWith("/api/config")).length > configAsked,
      "the other change's preflight",
    );
    await page.click("[data-testid=marking-submit]");
    await page.waitForSelector("[data-testid=marking-line]", { timeout: 3000 });
    assert.equal(await page.$eval("[data-testid=marking-line]", (line) => line.textContent), texts.iterate.busy);
    assert.ok(await page.$("[data-testid=marking-dialog]"));
    assert.equal(await page.$eval("[data-testid=marking-note-red]", (field) => field.value), "rengi koyulaştır");
    assert.deepEqual(await noteFields(page), ["marking-note-red"]);
    assert.equal((await page.evaluate(() => window.__typed)).outcome, "started");
    const changed = await waitForStatus(app, ["done", "error"], new Set(), 240000);
    assert.equal(changed.status, "done", changed.error);
  });

  test("a picture that cannot be written into the folder sends nothing", async () => {
    const { page } = app;
    rmSync(picture(), { force: true });
    // A folder in the picture's place cannot be replaced by a file, whoever runs the test.
    mkdirSync(path.join(picture(), "inside"), { recursive: true });
    try {
      await openMarking(page);
      await stroke(page, "red", [0.4, 0.4], [0.5, 0.4]);
      await page.type("[data-testid=marking-note-red]", "FAKE_CHANGE_EDIT yazıyı büyüt");
      const before = (await modelRequests()).length;
      await page.click("[data-testid=marking-submit]");
      await page.waitForSelector("[data-testid=marking-line]", { timeout: 30000 });
      assert.equal(await page.$eval("[data-testid=marking-line]", (line) => line.textContent), texts.proof.error);
      assert.ok(await page.$("[data-testid=marking-dialog]"));
      assert.equal((await pipelineState(app)).status, "done");
      assert.equal((await modelRequests()).length, before);
      await page.click("[data-testid=modal-backdrop]", { offset: { x: 5, y: 5 } });
      await page.waitForSelector("[data-testid=marking-dialog]", { hidden: true });
    } finally {
      rmSync(picture(), { recursive: true, force: true });
    }
  });
});

describe("a picture of the running product's page", () => {
  let app;
  let product;

  before(async () => {
    assertNpmCacheFilled();
    app = await LumraApp.launch({
      prepare: (home) => {
        const prepared = prepareViteProduct(home);
        product = prepared.product;
        return prepared.env;
      },
    });
    const { page } = app;
    await page.waitForSelector("[data-testid=project-card] .project-card__open");
    await page.click("[data-testid=project-card] .project-card__open");
    await page.click("[data-testid=preview-start]");
    await page.waitForSelector("[data-preview-status=running]", { timeout: 120000 });
  });

  // The preview's server and proxy end before the program does, so none of
  // them outlives the test.
  after(async () => {
    if (app) {
      const preview = descendantsOf(app.process.pid).filter((child) => !child.command.includes("QtWebEngine"));
      await app.invoke("preview.stop").catch(() => undefined);
      await stillRunningAfter(
        preview.map((child) => child.pid),
        10000,
      );
    }
    await app?.dispose();
  });

  const capture = async () => {
    const { page } = app;
    await page.click("[data-testid=marking-open]");
    await page.waitForSelector("[data-testid=marking-capture]");
    await page.click("[data-testid=marking-capture]");
  };

  test("the start page is taken from the development server with its coloured block in place", async () => {
    writeFileSync(
      path.join(product, "index.html"),
      '<!doctype html><html><body style="margin:0;background:#fff">' +
        '<div style="position:absolute;left:100px;top:50px;width:300px;height:200px;background:#1e90ff"></div>' +
        "</body></html>",
    );
    await capture();
    const { page } = app;
    await page.waitForSelector("[data-testid=marking-dialog]", { timeout: 40000 });
    const picture = await page.$eval("[data-testid=marking-surface]", async (surface) => {
      while (surface.width < 1000) await new Promise((resolve) => setTimeout(resolve, 50));
      const context = surface.getContext("2d");
      const at = (x, y) => Array.from(context.getImageData(x, y, 1, 1).data);
      return {
        width: surface.width,
        height: surface.height,
        block: at(250, 150),
        outside: at(600, 400),
        corner: at(1270, 790),
      };
    });
    assert.deepEqual([picture.width, picture.height], [1280, 800]);
    assert.ok(sameColor(picture.block, captureBlue), String(picture.block));
    assert.ok(sameColor(picture.outside, white), String(picture.outside));
    // The development server's page, not the edit proxy's: the proxy runs,
    // but its panel's corner frame is not in the picture.
    assert.equal((await app.invoke("store.snapshot", { name: "pipeline" })).previewHasEditor, true);
    assert.ok(sameColor(picture.corner, white), String(picture.corner));
    await page.click("[data-testid=marking-cancel]");
  });

  test("a page that shows nothing is not offered for marking", async () => {
    writeFileSync(path.join(product, "index.html"), '<!doctype html><html><body style="background:#fff"></body></html>');
    await capture();
    const { page } = app;
    await page.waitForSelector("[data-testid=picture-error]", { timeout: 40000 });
    assert.equal(await page.$eval("[data-testid=picture-error]", (line) => line.textContent), texts.proof.error);
    assert.equal(await page.$("[data-testid=marking-guide]"), null);
    assert.equal(await page.$("[data-testid=marking-dialog]"), null);
  });
});
