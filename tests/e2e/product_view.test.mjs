// The product screen mounted alone in a headless chromium against a stand-in
// host that serves the pipeline store with its "productScreen" member, as
// the host decides it: the tab bar's keyboard rules, the footer's folder
// link and the preview block's states. No Lumra executable is needed.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { launchChromium } from "./lib/chromium.mjs";
import { installHost } from "./lib/stand_in_host.mjs";
import { loadComponents } from "./lib/view_components.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const en = JSON.parse(readFileSync(path.join(here, "../../resources/i18n/en.json"), "utf8"));

const folder = "/home/ayse/LumraProjects/kafe-menu-k3f9";
const pipeline = {
  status: "done",
  idea: "Kafem için bir menü sayfası",
  projectDir: folder,
  currentProjectId: "p1",
  summary: "Menü ve rezervasyon sayfası hazır.",
  specForDisplay: "# Kafe Menü",
  features: [{ name: "Menü", status: "done" }],
  costUsd: 0.05,
  productScreen: {
    header: {
      name: "kafe menu",
      idea: "Kafem için bir menü sayfası",
      live: "stale",
      liveText: "build.nav.liveStale",
    },
    proof: { case: "proven", kicker: "build.done.proofKicker", heading: "build.done.heading" },
    testBadge: { text: "build.test.pass", tone: "positive" },
    reviewBadge: { text: "build.review.clean", tone: "positive" },
    reviewNote: null,
    escalation: false,
    readiness: { ready: 3, total: 6, percent: 50, steps: [{ item: "built", ready: true }] },
    recentHeals: 0,
    liveAddress: "https://kafe-menu.lumra.app",
    tabs: [
      { tab: "product", attention: true },
      { tab: "status", attention: false },
      { tab: "grow", attention: false },
      { tab: "yours", attention: false },
    ],
    activeTab: "product",
    networkInvitation: false,
    cost: "$0.0500",
    changelog: ["Menü eklendi"],
  },
};

const views = {
  stdin: {
    contents: `
      import { h, render } from "preact";
      import { PipelineScreen } from "./pipeline/PipelineScreen";
      import { LocaleContext } from "./foundation/i18n";
      const root = document.body.appendChild(document.createElement("div"));
      window.__mount = () => render(h(LocaleContext.Provider, { value: "en" }, h(PipelineScreen, {})), root);`,
    resolveDir: path.resolve(here, "../../ui/src"),
    loader: "tsx",
  },
};

let browser;
before(async () => {
  browser = await launchChromium("product-view");
});
after(async () => {
  await browser?.close();
});

async function show(state) {
  const page = await browser.newPage();
  await page.setViewport({ width: 720, height: 480 });
  await page.evaluate(installHost, { pipeline: state });
  await loadComponents(page, views);
  await page.evaluate(() => window.__mount());
  await page.waitForSelector("[data-testid=product-screen]");
  return page;
}

const calls = (page, name) =>
  page.evaluate((n) => window.__host.calls.filter(([call]) => call === n).map(([, args]) => args), name);

// Which tab is selected, which has the focus and which panel shows.
const tabState = (page) =>
  page.evaluate(() => ({
    selected: document.querySelector("[role=tab][aria-selected=true]")?.dataset.tab,
    focused: document.activeElement?.dataset.tab,
    panels: [...document.querySelectorAll("[role=tabpanel]")].filter((p) => !p.hidden).map((p) => p.id),
  }));

describe("product screen", () => {
  test("the arrows move along the tabs round both ends, select them and take the focus", async () => {
    const page = await show(pipeline);
    const tabs = await page.$$eval("[role=tab]", (buttons) =>
      buttons.map((b) => ({
        tab: b.dataset.tab,
        controls: b.getAttribute("aria-controls"),
        labels: document.getElementById(b.getAttribute("aria-controls"))?.getAttribute("aria-labelledby") === b.id,
        tabIndex: b.tabIndex,
        attention: b.querySelector("[role=img]")?.getAttribute("aria-label") ?? null,
      })),
    );
    assert.deepEqual(tabs, [
      {
        tab: "product",
        controls: "product-panel-product",
        labels: true,
        tabIndex: 0,
        attention: en.build.tabs.attention,
      },
      { tab: "status", controls: "product-panel-status", labels: true, tabIndex: -1, attention: null },
      { tab: "grow", controls: "product-panel-grow", labels: true, tabIndex: -1, attention: null },
      { tab: "yours", controls: "product-panel-yours", labels: true, tabIndex: -1, attention: null },
    ]);
    assert.equal(
      await page.$eval("[role=tablist]", (list) => list.getAttribute("aria-label")),
      en.build.tabs.label,
    );

    await page.focus("[data-tab=product]");
    const steps = [
      ["ArrowLeft", "yours"],
      ["ArrowRight", "product"],
      ["ArrowRight", "status"],
      ["ArrowRight", "grow"],
      ["ArrowLeft", "status"],
    ];
    for (const [key, tab] of steps) {
      await page.keyboard.press(key);
      assert.deepEqual(await tabState(page), { selected: tab, focused: tab, panels: [`product-panel-${tab}`] }, key);
    }
    assert.deepEqual(
      (await calls(page, "pipeline.selectProductTab")).map(({ tab }) => tab),
      steps.map(([, tab]) => tab),
    );
    // Other keys leave the tabs alone.
    await page.keyboard.press("ArrowDown");
    assert.equal((await tabState(page)).selected, "status");

    // A tab picked far down the screen brings its top back into view (the
    // page is made long enough to scroll; the click does not scroll by itself).
    await page.evaluate(() => {
      document.body.style.paddingBottom = "3000px";
      window.scrollTo(0, document.body.scrollHeight);
    });
    assert.ok(await page.evaluate(() => window.scrollY > 1000));
    await page.$eval("[data-tab=yours]", (tab) => tab.click());
    await page.waitForFunction(() => window.scrollY < 100, { timeout: 5000 });
    assert.equal((await tabState(page)).selected, "yours");
  });

  test("the folder opens in the file manager, and shows as text to copy when it cannot", async () => {
    const page = await show(pipeline);
    assert.equal(
      await page.$eval("[data-testid=product-cost]", (e) => e.textContent),
      `${en.build.done.cost}: $0.0500`,
    );
    await page.click("[data-testid=open-product-folder]");
    await page.waitForFunction(() => window.__host.calls.some(([name]) => name === "open_path"));
    assert.deepEqual(await calls(page, "open_path"), [{ path: folder }]);
    // Opened: the link stays and no path is shown.
    await new Promise((resolve) => setTimeout(resolve, 150));
    assert.equal(await page.$("[data-testid=product-folder-path]"), null);

    await page.evaluate(() => (window.__host.answers.open_path = () => Promise.reject("no file manager")));
    await page.click("[data-testid=open-product-folder]");
    const shown = await page.waitForSelector("[data-testid=product-folder-path]");
    assert.equal(await shown.evaluate((e) => e.textContent), folder);
    assert.equal(await page.$("[data-testid=open-product-folder]"), null);
  });
  test("the preview block shows each state of the preview with its action", async () => {
    const texts = en.build.preview;
    const address = "http://127.0.0.1:40123";
    const startedAt = Date.now() - 65000;
    // status, fields, the block's text without its timer, the button pressed and the call it makes
    const cases = [
      ["idle", {}, texts.start, "preview-start", "preview.start"],
      ["installing", { previewStartedAt: startedAt }, texts.installing + texts.stop, "preview-stop", "preview.stop"],
      ["starting", { previewStartedAt: startedAt }, texts.starting + texts.stop, "preview-stop", "preview.stop"],
      [
        "running",
        { previewUrl: address },
        texts.running + address + texts.open + texts.stop,
        "preview-open",
        "preview.openInBrowser",
      ],
      ["error", { previewStartedAt: startedAt }, texts.error + texts.start, "preview-start", "preview.start"],
    ];
    for (const [status, fields, text, button, call] of cases) {
      const state = { ...pipeline, previewStatus: status, previewUrl: null, previewStartedAt: null, ...fields };
      const page = await show(state);
      const { elapsed, ...shown } = await page.$eval("[data-testid=preview-block]", (b) => ({
        status: b.dataset.previewStatus,
        text: [...b.childNodes].map((n) => n.textContent).join("").replace(/\d\d:\d\d/, ""),
        elapsed: b.querySelector("[data-testid=preview-elapsed]")?.textContent ?? null,
      }));
      const ticking = status === "installing" || status === "starting";
      assert.deepEqual(shown, { status, text }, status);
      if (ticking) assert.match(elapsed, /^01:0[5-7]$/, status);
      else assert.equal(elapsed, null, status);
      await page.click(`[data-testid=${button}]`);
      await page.waitForFunction((n) => window.__host.calls.some(([name]) => name === n), {}, call);
      await page.close();
    }
  });
});
