// The product screen mounted alone in a headless chromium against a stand-in
// host that serves the pipeline store with its "productScreen" member, as
// the host decides it: the tab bar's keyboard rules, the footer's folder
// link, the preview block's states, and the ways to ask for a change (the
// change box, the problem report, the notes from the phone) with the
// building screen's heading while a change runs. No Lumra executable is
// needed.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { launchChromium } from "./lib/chromium.mjs";
import { installHost } from "./lib/stand_in_host.mjs";
import { loadComponents, pipelineScreenInEnglish } from "./lib/view_components.mjs";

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

let browser;
before(async () => {
  browser = await launchChromium("product-view");
});
after(async () => {
  await browser?.close();
});

// `stores` are served besides the pipeline's; `fixed` answers calls.
async function show(state, { stores = {}, fixed = {}, screen = "product-screen" } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width: 720, height: 480 });
  await page.evaluate(installHost, { pipeline: state, ...stores }, fixed);
  await loadComponents(page, pipelineScreenInEnglish);
  await page.evaluate(() => window.__mount());
  await page.waitForSelector(`[data-testid=${screen}]`);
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
  test("the yours tab packs the source, busy while it runs, and says how it went", async () => {
    const texts = en.build.source;
    const page = await show(pipeline);
    await page.$eval("[data-tab=yours]", (tab) => tab.click());
    const button = "[data-testid=source-download]";
    const line = () => page.$eval("[data-testid=source-result]", (e) => e.textContent);
    const packedOnce = async () => {
      await page.evaluate(() => window.__host.hold("source.download"));
      await page.click(button);
      await page.waitForFunction((css) => document.querySelector(css).disabled, {}, button);
      assert.equal(await page.$eval(button, (e) => e.textContent), texts.downloading);
      assert.equal(await page.$("[data-testid=source-result]"), null);
    };

    await packedOnce();
    await page.evaluate(() => window.__host.held["source.download"].resolve({ archive: "a", opened: true }));
    await page.waitForFunction((css) => !document.querySelector(css).disabled, {}, button);
    assert.equal(await page.$eval(button, (e) => e.textContent), texts.download);
    assert.equal(await line(), texts.downloaded);

    // Written but the folder did not open: the archive's path is shown instead.
    const archive = `${folder}/kafe-menu-k3f9-kaynak.zip`;
    await packedOnce();
    await page.evaluate((a) => window.__host.held["source.download"].resolve({ archive: a, opened: false }), archive);
    await page.waitForFunction(
      (a) => document.querySelector("[data-testid=source-result]")?.textContent === a,
      {},
      archive,
    );

    await packedOnce();
    await page.evaluate(() => window.__host.held["source.download"].reject("too-many-files"));
    await page.waitForSelector("[data-testid=source-result][role=alert]");
    assert.equal(await line(), texts.error);

    // Another product starts without the last one's result.
    await page.evaluate((state) => window.__host.setStore("pipeline", state), {
      ...pipeline,
      projectDir: "/home/ayse/LumraProjects/other",
      productScreen: { ...pipeline.productScreen, activeTab: "yours" },
    });
    await page.waitForFunction(() => document.querySelector("[data-testid=source-result]") === null);

    await page.click("[data-testid=source-view]");
    assert.deepEqual(await calls(page, "open_path"), [{ path: "/home/ayse/LumraProjects/other" }]);
  });
  test("the preview block shows each state of the preview with its action", async () => {
    const texts = en.build.preview;
    const address = "http://127.0.0.1:40123";
    // Set just before each case is drawn, so a slow earlier case cannot move the timer.
    const startedAt = "65 s ago";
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
      if (state.previewStartedAt === startedAt) state.previewStartedAt = Date.now() - 65000;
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

describe("change requests", () => {
  const texts = en.build;
  const settle = () => new Promise((resolve) => setTimeout(resolve, 200));
  const textOf = (page, id) => page.$eval(`[data-testid=${id}]`, (e) => e.textContent).catch(() => null);
  const inputValue = (page) => page.$eval("[data-testid=change-input]", (input) => input.value);
  const callCount = (page, name) => calls(page, name).then((found) => found.length);
  const waitForCalls = (page, name, count) =>
    page.waitForFunction(
      (n, c) => window.__host.calls.filter(([call]) => call === n).length >= c,
      { timeout: 5000 },
      name,
      count,
    );
  // Replaces what the change box holds with the text and presses Enter.
  const sendChange = async (page, text) => {
    await page.click("[data-testid=change-input]", { clickCount: 3 });
    await page.keyboard.press("Backspace");
    await page.type("[data-testid=change-input]", text);
    await page.keyboard.press("Enter");
  };

  test("a change goes through the address check, the box empties at once, and one not started comes back with why", async () => {
    const page = await show(pipeline, { fixed: { "pipeline.changeGuard": { addressChange: false, host: "" } } });
    const applyDisabled = () => page.$eval("[data-testid=change-apply]", (b) => b.disabled);
    assert.equal(await applyDisabled(), true);
    await page.type("[data-testid=change-input]", "   ");
    await page.keyboard.press("Enter");
    assert.equal(await applyDisabled(), true);
    assert.equal(await callCount(page, "pipeline.changeGuard"), 0, "blank text is not sent");

    await page.evaluate(() => window.__host.hold("pipeline.changeGuard"));
    await sendChange(page, "make the menu blue");
    await waitForCalls(page, "pipeline.changeGuard", 1);
    assert.equal(await inputValue(page), "", "emptied before the host answers");
    assert.equal(await callCount(page, "pipeline.iterate"), 0, "nothing runs before the check answers");
    await page.evaluate(() => window.__host.held["pipeline.changeGuard"].resolve({ addressChange: false, host: "" }));
    await waitForCalls(page, "pipeline.iterate", 1);
    assert.deepEqual(await calls(page, "pipeline.changeGuard"), [{ text: "make the menu blue" }]);
    assert.deepEqual(await calls(page, "pipeline.iterate"), [{ text: "make the menu blue" }]);
    await page.evaluate(() => delete window.__host.answers["pipeline.changeGuard"]);

    // outcome (or a refused call), the line under the box, and whether the text comes back
    const cases = [
      ["busy", texts.iterate.busy, true],
      ["started", null, false],
      ["error", texts.iterate.notStarted, true],
      ["no-node", null, false],
      ["invalid", texts.iterate.notStarted, true],
      ["aup-blocked", null, false],
      [null, texts.iterate.notStarted, true],
    ];
    let sent = 1;
    for (const [outcome, line, back] of cases) {
      await page.evaluate(
        (o) =>
          (window.__host.answers["pipeline.iterate"] = () => (o ? { outcome: o } : Promise.reject("the host is gone"))),
        outcome,
      );
      await sendChange(page, `request ${sent}`);
      await waitForCalls(page, "pipeline.iterate", ++sent);
      await settle();
      assert.equal(await textOf(page, "change-line"), line, String(outcome));
      assert.equal(await inputValue(page), back ? `request ${sent - 1}` : "", String(outcome));
    }

    // Typing clears the line; something typed while a request was refused is kept.
    await page.type("[data-testid=change-input]", "!");
    assert.equal(await textOf(page, "change-line"), null);
    await page.evaluate(() => window.__host.hold("pipeline.iterate"));
    await sendChange(page, "first");
    await waitForCalls(page, "pipeline.iterate", ++sent);
    await page.type("[data-testid=change-input]", "second");
    await page.evaluate(() => window.__host.held["pipeline.iterate"].resolve({ outcome: "busy" }));
    await page.waitForSelector("[data-testid=change-line]");
    assert.equal(await inputValue(page), "second");
  });

  test("a change of the published address asks first; connecting a domain instead runs nothing", async () => {
    const host = "kafe-menu.lumra.app";
    const page = await show(pipeline, {
      fixed: { "pipeline.changeGuard": { addressChange: true, host }, "pipeline.iterate": { outcome: "started" } },
    });
    await sendChange(page, "sitenin adresini değiştir");
    const dialog = await page.waitForSelector("[role=dialog]");
    assert.equal(await dialog.evaluate((d) => d.getAttribute("aria-label")), texts.iterate.urlWarnTitle);
    assert.equal(await textOf(page, "address-warning"), texts.iterate.urlWarnBody.replace("{{host}}", host));
    assert.equal(await inputValue(page), "");
    // Declined, and the custom-domain dialog opens in its place.
    await page.click("[data-testid=address-warning-domain]");
    await page.waitForSelector("[data-testid=domain-dialog]");
    assert.equal(await page.$("[data-testid=address-warning]"), null);
    assert.equal(await callCount(page, "customDomain.open"), 1);
    await page.click("[role=dialog] .modal__close");
    await page.waitForFunction(() => !document.querySelector("[role=dialog]"));
    assert.equal(await callCount(page, "customDomain.close"), 1);
    await settle();
    assert.equal(await callCount(page, "pipeline.iterate"), 0);
    assert.equal(await textOf(page, "change-line"), null);

    await sendChange(page, "change the app url");
    await page.waitForSelector("[role=dialog]");
    await page.click("[data-testid=address-warning-apply]");
    await waitForCalls(page, "pipeline.iterate", 1);
    assert.deepEqual(await calls(page, "pipeline.iterate"), [{ text: "change the app url" }]);
    assert.equal(await page.$("[role=dialog]"), null);
  });

  test("the problem report is sent from its form, which then closes empty", async () => {
    const page = await show(pipeline);
    const focused = () => page.evaluate(() => document.activeElement?.dataset.testid);
    assert.equal(await page.$("[data-testid=report-form]"), null);
    await page.click("[data-testid=report-open]");
    await page.waitForSelector("[data-testid=report-form]");
    assert.equal(await focused(), "report-input");
    assert.equal(await page.$eval("[data-testid=report-submit]", (b) => b.disabled), true);

    // Cancel sends nothing and forgets the text.
    await page.type("[data-testid=report-input]", "half a thought");
    await page.click("[data-testid=report-cancel]");
    assert.equal(await page.$("[data-testid=report-form]"), null);
    assert.equal(await focused(), "report-open");
    await page.click("[data-testid=report-open]");
    assert.equal(await page.$eval("[data-testid=report-input]", (t) => t.value), "");

    const report = "Kayıt olanlara e-posta gelmiyor.\nHiç.";
    await page.type("[data-testid=report-input]", report);
    await page.click("[data-testid=report-submit]");
    await waitForCalls(page, "pipeline.reportBug", 1);
    assert.deepEqual(await calls(page, "pipeline.reportBug"), [{ text: report }]);
    assert.equal(await page.$("[data-testid=report-form]"), null);
    assert.equal(await focused(), "report-open");
    await page.click("[data-testid=report-open]");
    assert.equal(await page.$eval("[data-testid=report-input]", (t) => t.value), "");
  });

  test("notes from the phone come first on the product tab and are applied or set aside", async () => {
    const notes = [
      { id: "n1", text: "Menüye tatlıları ekle" },
      { id: "n2", text: "<b>Logo</b> büyüsün" },
    ];
    const page = await show(
      { ...pipeline, iterateBlockedCategory: "fraud" },
      { stores: { phoneNotes: { notes } }, fixed: { "phoneNotes.apply": { outcome: "busy" } } },
    );
    await page.waitForSelector("[data-testid=phone-notes]");
    const order = ["phone-notes", "change-box", "report-box", "iterate-blocked", "feature-list"];
    const sections = await page.$$eval(
      order.map((id) => `[data-testid=product-panel-product] [data-testid=${id}]`).join(", "),
      (all) => all.map((e) => e.dataset.testid),
    );
    assert.deepEqual(sections, order);
    assert.equal(
      await textOf(page, "iterate-blocked"),
      `${texts.blocked.body} ${texts.blocked.category.fraud}`,
    );
    const shown = () =>
      page.$eval("[data-testid=phone-notes]", (box) => ({
        title: box.querySelector("h3").textContent,
        notes: [...box.querySelectorAll("[data-testid=phone-note] p")].map((p) => p.textContent),
      }));
    assert.deepEqual(await shown(), {
      title: texts.messages.title.replace("{{n}}", "2"),
      notes: notes.map((note) => note.text),
    });

    await page.click("[data-testid=phone-note]:nth-child(2) [data-testid=phone-note-dismiss]");
    assert.deepEqual(await shown(), { title: texts.messages.title.replace("{{n}}", "1"), notes: [notes[0].text] });
    assert.deepEqual(await calls(page, "phoneNotes.dismiss"), [{ id: "n2" }]);

    await page.click("[data-testid=phone-note-apply]");
    await waitForCalls(page, "phoneNotes.apply", 1);
    assert.deepEqual(await calls(page, "phoneNotes.apply"), [{ id: "n1" }]);
    await page.waitForSelector("[data-testid=phone-notes-line]");
    assert.equal(await textOf(page, "phone-notes-line"), texts.iterate.busy);

    await page.evaluate(() => window.__host.setStore("phoneNotes", { notes: [] }));
    await page.waitForFunction(() => !document.querySelector("[data-testid=phone-notes]"));
  });

  test("while a change runs the building screen says what it is about", async () => {
    const running = { ...pipeline, status: "building", phaseMode: "iterate", productScreen: null, buildStartedAt: null };
    const report = "Sepete eklenen <b>ürünler</b> ödeme sayfasında kayboluyor ve kullanıcı…";
    // status, the change, the heading, the line under it, the body
    const cases = [
      ["building", { kind: "applying" }, texts.iterate.applying, null, texts.building.body],
      [
        "building",
        { kind: "heal", what: "report", text: report },
        texts.heal.heading,
        texts.heal.whatReport.replace("{{text}}", report),
        texts.heal.body,
      ],
      [
        "building",
        { kind: "heal", what: "flow", text: "Checkout" },
        texts.heal.heading,
        texts.heal.whatFlow.replace("{{area}}", "Checkout"),
        texts.heal.body,
      ],
      ["building", { kind: "heal", what: "generic" }, texts.heal.heading, texts.heal.whatGeneric, texts.heal.body],
      // A check failed within the change: that is what gets repaired now.
      ["healing", { kind: "heal", what: "report", text: report }, texts.heal.heading, texts.heal.whatGate, texts.heal.body],
      ["building", null, texts.building.heading, null, texts.building.body],
    ];
    const page = await show({ ...running, changeHeading: cases[0][1] }, { screen: "building-screen" });
    for (const [status, changeHeading, heading, what, body] of cases) {
      await page.evaluate((state) => window.__host.setStore("pipeline", state), { ...running, status, changeHeading });
      await page.waitForFunction(
        (h) => document.querySelector("[data-testid=building-screen] h1")?.textContent === h,
        { timeout: 5000 },
        heading,
      );
      assert.equal(await textOf(page, "build-what"), what, JSON.stringify(changeHeading));
      assert.ok(
        await page.$$eval("[data-testid=building-screen] .pipeline-text", (ps, b) => ps.some((p) => p.textContent === b), body),
        JSON.stringify(changeHeading),
      );
    }
  });
});

describe("the status tab's health panel", () => {
  const texts = en.observe;
  const panel = {
    shown: true,
    loading: false,
    failed: false,
    health: "down",
    lastRepair: null,
    repairs: [],
    offer: null,
    numbers: null,
    records: [],
    problems: null,
  };

  test("loads when the tab is shown and says how the last repair of a live flow ended", async () => {
    const onStatus = { ...pipeline, productScreen: { ...pipeline.productScreen, activeTab: "status" } };
    const page = await show(onStatus, { stores: { statusPanel: panel } });
    await page.waitForSelector("[data-testid=status-panel]");
    assert.equal((await calls(page, "statusPanel.load")).length, 1);
    assert.equal(await page.$eval("[data-testid=status-health]", (e) => e.textContent), texts.health.down);
    // The flow as the host named it, or "(general)" for errors of no flow.
    const cases = [
      [{ flow: "Checkout", outcome: "live" }, texts.heal.fixed.replace("{{flow}}", "Checkout")],
      [{ flow: "Sign-in", outcome: "notLive" }, texts.heal.notLive.replace("{{flow}}", "Sign-in")],
      [{ flow: "", outcome: "failed" }, texts.heal.escalation.replace("{{flow}}", texts.flowGeneral)],
    ];
    for (const [lastRepair, line] of cases) {
      await page.evaluate((state) => window.__host.setStore("statusPanel", state), { ...panel, lastRepair });
      await page.waitForFunction(
        (wanted) => document.querySelector("[data-testid=status-last-repair]")?.textContent === wanted,
        { timeout: 5000 },
        line,
      );
    }
    await page.close();
  });
});
