// The publish block of the product screen mounted alone in a headless
// chromium against a stand-in host that serves the pipeline store's
// "publishBlock" member, as the host decides it: the ship gate, the fee
// buttons, the address input with its filter and availability check, the
// work under way, the live box with its warning, and the hosting line. No
// Lumra executable is needed.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { launchChromium } from "./lib/chromium.mjs";
import { installHost } from "./lib/stand_in_host.mjs";
import { loadComponents, pipelineScreenInEnglish } from "./lib/view_components.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const texts = JSON.parse(readFileSync(path.join(here, "../../resources/i18n/en.json"), "utf8")).build.deploy;

const block = {
  gate: null,
  mode: "first",
  working: null,
  liveUrl: null,
  liveHost: null,
  stale: false,
  error: null,
  warning: null,
  hosting: null,
  hostingDomain: "lumra.app",
  suggestion: "",
  productId: "p1",
};

const pipeline = {
  status: "done",
  idea: "Kafem için bir menü sayfası",
  projectDir: "/home/ayse/LumraProjects/kafe-menu-k3f9",
  currentProjectId: "p1",
  productScreen: {
    header: null,
    proof: { case: "proven", kicker: "build.done.proofKicker", heading: "build.done.heading" },
    testBadge: null,
    reviewBadge: null,
    reviewNote: null,
    escalation: false,
    readiness: { ready: 1, total: 2, percent: 50, steps: [] },
    recentHeals: 0,
    liveAddress: null,
    tabs: [{ tab: "product", attention: false }],
    activeTab: "product",
    networkInvitation: false,
    cost: null,
    changelog: [],
  },
  publishBlock: block,
};

let browser;
before(async () => {
  browser = await launchChromium("publish-view");
});
after(async () => {
  await browser?.close();
});

// The host's filter of typed addresses (lower case, only a-z, 0-9 and "-"),
// and its check: the names in `window.__availability` answer their entry,
// every other name is available.
function installAddressRules() {
  window.__host.answers["publish.filterSlug"] = ({ text }) => ({
    text: text.toLowerCase().replace(/[^a-z0-9-]/g, "").slice(0, 63),
  });
  window.__availability = {};
  window.__host.answers["publish.checkSlug"] = ({ slug }) => ({
    productId: window.__host.stores.pipeline.publishBlock?.productId,
    availability: window.__availability[slug] ?? "available",
  });
}

async function show(fields = {}) {
  const page = await browser.newPage();
  await page.evaluate(installHost, { pipeline: { ...pipeline, publishBlock: { ...block, ...fields } } }, {});
  await page.evaluate(installAddressRules);
  await loadComponents(page, pipelineScreenInEnglish);
  await page.evaluate(() => window.__mount());
  await page.waitForSelector("[data-testid=publish-block]");
  return page;
}

// Serves the block with these fields, and waits until it shows the mode.
async function serve(page, fields) {
  const next = { ...block, ...fields };
  await page.evaluate(
    (b) => window.__host.setStore("pipeline", { ...window.__host.stores.pipeline, publishBlock: b }),
    next,
  );
  await page.waitForFunction(
    (mode) => document.querySelector("[data-testid=publish-block]")?.dataset.publishMode === mode,
    { timeout: 5000 },
    next.mode,
  );
}

const calls = (page, name) =>
  page.evaluate((n) => window.__host.calls.filter(([call]) => call === n).map(([, args]) => args), name);
const waitForCalls = (page, name, count) =>
  page.waitForFunction(
    (n, c) => window.__host.calls.filter(([call]) => call === n).length >= c,
    { timeout: 5000 },
    name,
    count,
  );
// Waits until the element shows the text (null: until it is gone).
const waitForText = (page, selector, text, timeout = 5000) =>
  page.waitForFunction(
    (s, t) => (document.querySelector(s)?.textContent ?? null) === t,
    { timeout },
    selector,
    text,
  );
const textOf = (page, id) => page.$eval(`[data-testid=${id}]`, (e) => e.textContent).catch(() => null);
const inputValue = (page) => page.$eval("[data-testid=publish-slug]", (input) => input.value);
const waitForStatus = (page, status) =>
  page.waitForFunction(
    (s) => (document.querySelector("[data-testid=publish-slug-status]")?.dataset.status ?? null) === s,
    { timeout: 5000 },
    status,
  );
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

describe("publish block", () => {
  test("it follows the preview, and is gone while the host serves none", async () => {
    const page = await show();
    const order = await page.$$eval("[data-testid=preview-block], [data-testid=publish-block]", (all) =>
      all.map((e) => e.dataset.testid),
    );
    assert.deepEqual(order, ["preview-block", "publish-block"]);
    await page.evaluate(() =>
      window.__host.setStore("pipeline", { ...window.__host.stores.pipeline, publishBlock: null }),
    );
    await page.waitForFunction(() => !document.querySelector("[data-testid=publish-block]"), { timeout: 5000 });
  });

  test("the ship gate is dismissed, or forced with the typed address", async () => {
    const detail = "The admin table is readable by anyone.";
    const page = await show({ gate: { kind: "security", detail } });
    assert.equal(await page.$eval("[data-testid=publish-gate] p", (p) => p.textContent),
      texts.shipGateSecurity.replace("{{detail}}", detail));
    await page.click("[data-testid=publish-gate-fix]");
    await waitForCalls(page, "publish.dismissGate", 1);

    // Forced with nothing typed: no address; then with the filtered, typed one.
    await page.click("[data-testid=publish-gate-force]");
    await page.type("[data-testid=publish-slug]", "My Shop!");
    await page.waitForFunction(() => document.querySelector("[data-testid=publish-slug]").value === "myshop");
    await page.click("[data-testid=publish-gate-force]");
    await waitForCalls(page, "publish.start", 2);
    assert.deepEqual(await calls(page, "publish.start"), [{ force: true }, { slug: "myshop", force: true }]);

    // A product that has an address is published to it, whatever was typed.
    const published = { liveUrl: "https://myshop.lumra.app", liveHost: "myshop.lumra.app" };
    await serve(page, { gate: { kind: "test" }, mode: "republish", ...published });
    assert.equal(await page.$eval("[data-testid=publish-gate] p", (p) => p.textContent), texts.shipGateTest);
    await page.click("[data-testid=publish-gate-force]");
    await waitForCalls(page, "publish.start", 3);
    assert.deepEqual((await calls(page, "publish.start"))[2], { force: true });
  });

  test("after the fee is asked, 'I paid' publishes the address typed before, or the product's own", async () => {
    const page = await show();
    await page.type("[data-testid=publish-slug]", "kafe-menu");
    await page.click("[data-testid=publish-start]");
    await waitForCalls(page, "publish.start", 1);
    const error = "Publishing needs the one-time fee first.";
    await serve(page, { mode: "shipRequired", error });
    assert.equal(await textOf(page, "publish-error"), error);
    await page.click("[data-testid=publish-go-live]");
    await waitForCalls(page, "publish.openPage", 1);
    await page.click("[data-testid=publish-paid-retry]");
    await waitForCalls(page, "publish.start", 2);

    await serve(page, { mode: "shipRequired", liveUrl: "https://kafe.lumra.app", liveHost: "kafe.lumra.app" });
    assert.equal(await textOf(page, "publish-error"), null);
    await page.click("[data-testid=publish-paid-retry]");
    await waitForCalls(page, "publish.start", 3);
    assert.deepEqual(await calls(page, "publish.start"), [{ slug: "kafe-menu" }, { slug: "kafe-menu" }, {}]);
    assert.deepEqual(await calls(page, "publish.openPage"), [{ page: "ship" }]);
  });

  test("the address input is filtered as typed and checked once typing settles", async () => {
    const page = await show({ suggestion: "randevu-al" });
    // The suggestion is the first text, and is checked like typed text.
    assert.equal(await inputValue(page), "randevu-al");
    assert.equal(await textOf(page, "publish-domain"), ".lumra.app");
    await waitForStatus(page, "available");
    assert.deepEqual(await calls(page, "publish.checkSlug"), [{ slug: "randevu-al" }]);

    await page.evaluate(() => (window.__availability = { "taken-one": "taken", ab: "invalid", kafe: "unknown" }));
    // text typed over the suggestion, the status shown, and whether Publish may be pressed
    const cases = [
      ["My Shop!", "myshop", "available", true],
      ["taken-one", "taken-one", "taken", false],
      ["AB", "ab", "invalid", false],
      ["kafe", "kafe", "unknown", true],
    ];
    for (const [typed, shown, status, enabled] of cases) {
      const before = (await calls(page, "publish.checkSlug")).length;
      await page.click("[data-testid=publish-slug]", { clickCount: 3 });
      await page.type("[data-testid=publish-slug]", typed);
      await page.waitForFunction((v) => document.querySelector("[data-testid=publish-slug]").value === v, {}, shown);
      assert.equal(await textOf(page, "publish-slug-status"), texts.slug.checking, typed);
      await waitForStatus(page, status);
      assert.equal(await textOf(page, "publish-slug-status"), texts.slug[status], typed);
      assert.equal(await page.$eval("[data-testid=publish-start]", (b) => !b.disabled), enabled, typed);
      // One check for the whole word, made after the last keystroke.
      assert.deepEqual((await calls(page, "publish.checkSlug")).slice(before), [{ slug: shown }], typed);
    }

    // An empty input has no status.
    await page.click("[data-testid=publish-slug]", { clickCount: 3 });
    await page.keyboard.press("Backspace");
    await waitForStatus(page, null);
  });

  test("an availability answer for another product, or for older text, is dropped", async () => {
    const page = await show();
    await page.evaluate(() => {
      window.__host.answers["publish.checkSlug"] = () => ({ productId: "p0", availability: "taken" });
    });
    await page.type("[data-testid=publish-slug]", "kafe");
    await waitForCalls(page, "publish.checkSlug", 1);
    await pause(200);
    assert.equal(await textOf(page, "publish-slug-status"), texts.slug.checking);
    assert.equal(await page.$eval("[data-testid=publish-start]", (b) => b.disabled), false);

    // A check still open when the text changes loses to the newer one, even
    // when its answer comes last.
    await page.evaluate(() => window.__host.hold("publish.checkSlug"));
    await page.type("[data-testid=publish-slug]", "x");
    await waitForCalls(page, "publish.checkSlug", 2);
    await page.evaluate(() => (window.__availability = {}));
    await page.evaluate(installAddressRules);
    await page.type("[data-testid=publish-slug]", "y");
    await waitForStatus(page, "available");
    await page.evaluate(() =>
      window.__host.held["publish.checkSlug"].resolve({ productId: "p1", availability: "taken" }),
    );
    await pause(200);
    assert.equal(await page.$eval("[data-testid=publish-slug-status]", (e) => e.dataset.status), "available");

    // Another product starts from its own suggestion.
    await serve(page, { productId: "p2", suggestion: "randevu-al" });
    await page.waitForFunction(() => document.querySelector("[data-testid=publish-slug]").value === "randevu-al");
    await waitForCalls(page, "publish.checkSlug", 4);
    assert.deepEqual((await calls(page, "publish.checkSlug")).at(-1), { slug: "randevu-al" });
  });

  test("a product with an address republishes to it, with a note when its changes are not live", async () => {
    const error = "Publishing didn't complete.";
    // stale, the note shown, the primary button's text
    const cases = [
      [true, texts.staleNote, texts.publishChanges],
      [false, null, texts.publish],
    ];
    const page = await show();
    for (const [stale, note, primary] of cases) {
      const published = { liveUrl: "https://kafe.lumra.app", liveHost: "kafe.lumra.app" };
      await serve(page, { mode: "republish", ...published, stale, error });
      await waitForText(page, "[data-testid=publish-stale]", note);
      assert.equal(await textOf(page, "publish-host"), "kafe.lumra.app");
      assert.equal(await textOf(page, "publish-start"), primary);
      assert.equal(await textOf(page, "publish-error"), error);
    }
    await page.click("[data-testid=publish-start]");
    await page.click("[data-testid=publish-open-current]");
    await waitForCalls(page, "publish.openPage", 1);
    assert.deepEqual(await calls(page, "publish.start"), [{}]);
    assert.deepEqual(await calls(page, "publish.openPage"), [{ page: "live" }]);
  });

  test("while it works, the block says which step runs and for how long", async () => {
    const startedAt = Date.now() - 65000;
    const page = await show({ mode: "working", working: { phase: "building", startedAt } });
    for (const phase of ["building", "uploading"]) {
      await serve(page, { mode: "working", working: { phase, startedAt }, error: "an old failure" });
      await waitForText(page, "[data-testid=publish-block] [role=status] span:not(.spinner)", texts[phase]);
      assert.match(await textOf(page, "publish-elapsed"), /^01:0[5-7]$/, phase);
      assert.equal(await textOf(page, "publish-error"), null, phase);
    }
    // The time moves on by itself.
    const first = await textOf(page, "publish-elapsed");
    await page.waitForFunction(
      (t) => document.querySelector("[data-testid=publish-elapsed]").textContent !== t,
      { timeout: 3000 },
      first,
    );
  });

  test("the live box opens, republishes and copies the address, with the publish's warning", async () => {
    const url = "https://kafe.lumra.app";
    const page = await show({ mode: "live", liveUrl: url, liveHost: "kafe.lumra.app" });
    await page.evaluate(() => {
      window.__copied = [];
      const writeText = async (text) => void window.__copied.push(text);
      Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
    });
    assert.equal(await textOf(page, "publish-address"), url);
    assert.equal(await textOf(page, "publish-warning"), null);
    await page.click("[data-testid=publish-open]");
    await page.click("[data-testid=publish-republish]");
    await page.click("[data-testid=publish-copy]");
    await waitForText(page, "[data-testid=publish-copy]", texts.copied);
    assert.deepEqual(await page.evaluate(() => window.__copied), [url]);
    await waitForText(page, "[data-testid=publish-copy]", texts.copy);
    assert.deepEqual(await calls(page, "publish.openPage"), [{ page: "live" }]);
    assert.deepEqual(await calls(page, "publish.start"), [{}]);

    const warnings = [
      "emailConfirm",
      "authConfig",
      "adminAccess",
      "edgeFunctions",
      "emailDown",
      "emailSetup",
      "publishChecks",
      "dataPath",
    ];
    for (const warning of warnings) {
      await serve(page, { mode: "live", liveUrl: url, liveHost: "kafe.lumra.app", warning });
      await waitForText(page, "[data-testid=publish-warning]", texts[`${warning}Warn`]);
    }
  });

  test("the hosting line manages the subscription or keeps the product live, with its hint", async () => {
    const live = { mode: "live", liveUrl: "https://kafe.lumra.app", liveHost: "kafe.lumra.app" };
    const date = "14 January 2026";
    // the hosting served, the line's text, its button and the page it opens
    const keep = (hint, giftUntil) => ({ kind: "keepLive", hint, giftUntil });
    const gift = texts.hostingGiftHint.replace("{{date}}", date);
    const cases = [
      [{ kind: "active" }, texts.hostingActive + texts.manageSubscription, "publish-manage", "subscriptions"],
      [keep("suspended", null), texts.keepLive + texts.hostingSuspendedHint, "publish-keep-live", "hosting"],
      [keep("gift", date), texts.keepLive + gift, "publish-keep-live", "hosting"],
      [keep("plain", null), texts.keepLive + texts.keepLiveHint, "publish-keep-live", "hosting"],
    ];
    const page = await show(live);
    assert.equal(await textOf(page, "publish-hosting"), null);
    for (const [hosting, text, button, target] of cases) {
      await serve(page, { ...live, hosting });
      await waitForText(page, "[data-testid=publish-hosting]", text);
      await page.click(`[data-testid=${button}]`);
      await page.waitForFunction(
        (p) => window.__host.calls.at(-1)?.[0] === "publish.openPage" && window.__host.calls.at(-1)[1].page === p,
        { timeout: 5000 },
        target,
      );
    }
  });
});
