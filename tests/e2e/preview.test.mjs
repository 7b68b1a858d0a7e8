// A real Vite product previewed through the real executable: opened from the
// home list, it installs its dependencies (offline, from the project's own
// npm cache), runs behind the edit proxy, opens in the browser through the
// desktop's opener, hands a marked note from the page to the desktop, takes
// a source change over the proxy's hot-reload socket, and Stop leaves none of
// its processes running.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { LumraApp, waitFor } from "./lib/app.mjs";
import { launchChromium } from "./lib/chromium.mjs";
import { hoverUntilOutlined } from "./lib/edit_proxy.mjs";
import { descendantsOf, stillRunningAfter } from "./lib/processes.mjs";
import { assertNpmCacheFilled, prepareViteProduct } from "./lib/vite_product.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const readJson = (file) => JSON.parse(readFileSync(path.join(here, "../..", file), "utf8"));
const texts = readJson("resources/i18n/tr.json").build.preview;
const panelTexts = readJson("resources/editpanel/tr.json");
describe("a Vite product's preview", () => {
  let app;
  let browser;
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
    // Every preview status the view is sent, in order, and every note the
    // edit server hands to the desktop.
    await app.page.evaluate(() => {
      window.__statuses = [];
      window.__notes = [];
      window.__lumra.on("store", ({ name, state }) => {
        if (name === "pipeline" && window.__statuses.at(-1) !== state.previewStatus) {
          window.__statuses.push(state.previewStatus);
        }
      });
      window.__lumra.on("lumra-web-edit", (note) => window.__notes.push(note));
    });
    browser = await launchChromium("preview");
  });

  after(async () => {
    await browser?.close();
    await app?.dispose();
  });

  const pipeline = () => app.invoke("store.snapshot", { name: "pipeline" });

  // The statuses sent since the last call that matter here: snapshots are
  // coalesced, so a short "starting" may never reach the view.
  const milestones = async () =>
    (await app.page.evaluate(() => window.__statuses.splice(0))).filter((status) => status !== "starting");

  test("the first start installs the dependencies, then runs behind the proxy and opens in the browser", async () => {
    const { page } = app;
    await page.waitForSelector("[data-testid=project-card] .project-card__open");
    await page.click("[data-testid=project-card] .project-card__open");
    await page.waitForSelector("[data-testid=preview-start]");
    assert.equal(await page.$eval("[data-testid=preview-start]", (button) => button.textContent), texts.start);

    await milestones();
    await page.click("[data-testid=preview-start]");
    await page.waitForSelector("[data-preview-status=installing] [data-testid=preview-elapsed]", { timeout: 30000 });
    const installing = await page.$eval("[data-testid=preview-block]", (block) => block.textContent);
    assert.ok(installing.includes(texts.installing), installing);
    await page.waitForSelector("[data-preview-status=running]", { timeout: 120000 });
    assert.deepEqual(await milestones(), ["installing", "running"]);
    assert.ok(existsSync(path.join(product, "node_modules/.package-lock.json")));

    const state = await pipeline();
    assert.equal(state.previewHasEditor, true);
    assert.match(state.previewUrl, /^http:\/\/127\.0\.0\.1:\d+$/);
    assert.equal(await page.$eval("[data-testid=preview-address]", (line) => line.textContent), state.previewUrl);

    await page.click("[data-testid=preview-open]");
    const opened = path.join(app.home, "opened.txt");
    await waitFor(async () => existsSync(opened), "the opener");
    assert.equal(readFileSync(opened, "utf8").trim(), state.previewUrl);
  });

  test("the page carries the edit panel, whose note reaches the desktop, and hot updates over the proxy", async () => {
    const { previewUrl } = await pipeline();
    const proxyPort = new URL(previewUrl).port;
    const page = await browser.newPage();
    await page.setViewport({ width: 1200, height: 800 });
    // The page's WebSockets: the hot-reload client falls back to the server's
    // own port when the proxy's does not carry it, so the port is checked.
    const sockets = new Map();
    const cdp = await page.createCDPSession();
    await cdp.send("Network.enable");
    cdp.on("Network.webSocketCreated", ({ requestId, url }) => sockets.set(requestId, { url }));
    cdp.on("Network.webSocketHandshakeResponseReceived", ({ requestId, response }) => {
      if (sockets.has(requestId)) sockets.get(requestId).status = response.status;
    });

    const framed = page.waitForFrame((frame) => frame.url().includes("/overlay?"), { timeout: 15000 });
    await page.goto(previewUrl);
    await page.waitForFunction(() => document.getElementById("greeting").textContent === "Hoş geldiniz", {
      timeout: 15000,
    });
    const frame = await framed;
    assert.match(frame.url(), /^http:\/\/127\.0\.0\.1:\d+\/overlay\?lang=tr&s=[0-9a-f]{48}$/);
    await frame.waitForSelector("#send");

    await frame.click("#mk");
    await hoverUntilOutlined(page, "#title");
    await page.click("#title");
    await frame.waitForFunction(() => document.querySelectorAll(".mark").length === 1, { timeout: 5000 });
    // A note that asks for a new address waits for the user's answer on the
    // desktop and starts nothing before it; closing the question declines.
    await (await frame.$(".mark textarea")).type("sitenin adresini değiştir");
    await frame.click("#send");
    const [note] = await waitFor(
      async () => app.page.evaluate(() => (window.__notes.length ? window.__notes : undefined)),
      "the note at the desktop",
      15000,
    );
    assert.equal(note.project, product);
    assert.match(note.note, /<h1> #title/);
    assert.match(note.note, /sitenin adresini değiştir/);
    await frame.waitForFunction(
      (sent) => document.getElementById("s").textContent === sent,
      { timeout: 10000 },
      panelTexts.res.needs_confirm,
    );
    await app.page.waitForSelector("[data-testid=address-warning]");
    await app.page.keyboard.press("Escape");
    await app.page.waitForSelector("[data-testid=address-warning]", { hidden: true });

    const upgraded = async () => [...sockets.values()].some((socket) => socket.status === 101);
    await waitFor(upgraded, "the hot-reload socket", 15000);
    writeFileSync(path.join(product, "src/greeting.js"), 'export const greeting = "Afiyet olsun";\n');
    await page.waitForFunction(() => document.getElementById("greeting").textContent === "Afiyet olsun", {
      timeout: 15000,
    });
    assert.equal(await page.evaluate(() => window.__loads), 1, "the page was updated without a reload");
    const ports = [...sockets.values()].map((socket) => new URL(socket.url).port);
    assert.deepEqual([...new Set(ports)], [proxyPort], `sockets: ${JSON.stringify([...sockets.values()])}`);
    await page.close();
  });

  test("Stop leaves no server or proxy running, and the next start skips the installation", async () => {
    const { page } = app;
    const { previewPid } = await pipeline();
    const preview = descendantsOf(app.process.pid).filter((child) => !child.command.includes("QtWebEngine"));
    const commands = preview.map((child) => child.command).join("\n");
    assert.ok(preview.some((child) => child.pid === previewPid), commands);
    assert.ok(preview.some((child) => child.command.includes("lumra-proxy.mjs")), commands);
    assert.ok(preview.some((child) => child.command.includes("vite")), commands);

    await page.click("[data-testid=preview-stop]");
    await page.waitForSelector("[data-preview-status=idle] [data-testid=preview-start]");
    assert.deepEqual(await stillRunningAfter(preview.map((child) => child.pid), 10000), []);
    const stopped = await pipeline();
    assert.equal(stopped.previewUrl, null);
    assert.equal(stopped.previewPid, null);

    await milestones();
    await page.click("[data-testid=preview-start]");
    await page.waitForSelector("[data-preview-status=running]", { timeout: 60000 });
    assert.deepEqual(await milestones(), ["running"], "the dependencies were not installed again");
    assert.equal((await pipeline()).previewHasEditor, true);
    await page.click("[data-testid=preview-stop]");
    await page.waitForSelector("[data-preview-status=idle]");
  });
});
