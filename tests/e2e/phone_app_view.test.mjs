// The grow tab's phone-app group, mounted in a headless chromium against a
// stand-in host: what each packaging state shows and which calls its
// buttons make. No Lumra executable is needed.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { launchChromium } from "./lib/chromium.mjs";
import { installHost } from "./lib/stand_in_host.mjs";
import { loadComponents, pipelineScreenInEnglish } from "./lib/view_components.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const build = JSON.parse(readFileSync(path.join(here, "../../resources/i18n/en.json"), "utf8")).build;
const texts = build.native;
const playConsole = "http://127.0.0.1:9/play-console";

const session = {
  mode: "local",
  hasLumraToken: false,
  hasAnthropicKey: false,
  managedAi: false,
  ecosystem: false,
  authHydrated: true,
  authReady: true,
};

const native = {
  phoneAppOpen: true,
  nativeStatus: "idle",
  nativeArtifact: null,
  nativeApkPath: null,
  nativeAabPath: null,
  nativeError: null,
  nativeSdkBlocked: false,
  nativePrereqIssue: null,
  nativeStartedAt: null,
};

const pipeline = (fields = {}) => ({
  status: "done",
  idea: "Tarif defteri",
  projectDir: "/home/ayse/LumraProjects/tarifler",
  currentProjectId: "tarifler",
  isPwa: true,
  deployStatus: "idle",
  buildActivityKey: null,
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
    tabs: ["product", "grow", "yours"].map((tab) => ({ tab, attention: false })),
    activeTab: "grow",
    networkInvitation: false,
    cost: null,
    changelog: [],
  },
  publishBlock: null,
  ...native,
  ...fields,
});

let browser;
before(async () => {
  browser = await launchChromium("phone-app-view");
});
after(async () => {
  await browser?.close();
});

async function show(fields) {
  const page = await browser.newPage();
  await page.evaluate(installHost, { pipeline: pipeline(fields), session }, {
    "native.links": { androidStudio: "http://127.0.0.1:9/studio", playConsole },
  });
  await loadComponents(page, pipelineScreenInEnglish);
  await page.evaluate(() => window.__mount());
  await page.waitForSelector("[data-testid=product-panel-grow] h2");
  return page;
}

const setPipeline = (page, fields) => page.evaluate((state) => window.__host.setStore("pipeline", state), pipeline(fields));
const shown = (page, id) => page.$(`[data-testid=${id}]`).then((found) => found !== null);
const textOf = (page, id) => page.$eval(`[data-testid=${id}]`, (e) => e.textContent);
const buttonOf = (page, id) =>
  page.$eval(`[data-testid=${id}]`, (b) => ({ text: b.textContent, disabled: b.disabled }));
const callsTo = (page, prefix) =>
  page.evaluate((p) => window.__host.calls.filter(([name]) => name.startsWith(p)), prefix);
const waitFor = (page, id) => page.waitForSelector(`[data-testid=${id}]`, { timeout: 5000 });

test("only a phone app gets the group", async () => {
  const page = await show({ phoneAppOpen: false });
  assert.equal(await shown(page, "phone-app-section"), false);
  await setPipeline(page, {});
  await waitFor(page, "phone-app-section");
});

test("from idle through packaging to ready, with the calls each button makes", async () => {
  const page = await show({});
  await waitFor(page, "phone-app-section");
  assert.deepEqual(await buttonOf(page, "native-apk"), { text: texts.ctaApk, disabled: false });
  assert.deepEqual(await buttonOf(page, "native-aab"), { text: texts.ctaAab, disabled: false });
  assert.equal(await shown(page, "native-cancel"), false);
  await page.click("[data-testid=native-aab]");
  await page.waitForFunction(() => window.__host.calls.some(([name]) => name === "native.packageAab"));
  assert.deepEqual(await callsTo(page, "native.package"), [["native.packageAab", { language: "en", tryAnyway: false }]]);

  await setPipeline(page, {
    nativeStatus: "packaging",
    nativeArtifact: "aab",
    buildActivityKey: "write",
    nativeStartedAt: Date.now() - 65000,
  });
  await waitFor(page, "native-cancel");
  assert.deepEqual(await buttonOf(page, "native-aab"), { text: texts.packaging, disabled: true });
  assert.deepEqual(await buttonOf(page, "native-apk"), { text: texts.ctaApk, disabled: true });
  assert.equal(await textOf(page, "native-activity"), build.activity.write);
  assert.match(await textOf(page, "native-elapsed"), /01:0\d/);
  await page.click("[data-testid=native-cancel]");
  await page.waitForFunction(() => window.__host.calls.some(([name]) => name === "native.cancel"));

  await setPipeline(page, {
    nativeStatus: "ready",
    nativeArtifact: "aab",
    nativeAabPath: "/home/ayse/LumraProjects/tarifler/android/app/build/outputs/bundle/release/app-release.aab",
  });
  await waitFor(page, "native-ready");
  assert.equal(await textOf(page, "native-ready"), texts.readyAab);
  assert.equal(await shown(page, "native-progress"), false);
  await page.click("[data-testid=native-reveal]");
  await page.waitForFunction(() => window.__host.calls.some(([name]) => name === "native.openFolder"));

  await setPipeline(page, { nativeStatus: "ready", nativeArtifact: "apk", nativeApkPath: "/x/app-debug.apk" });
  await page.waitForFunction((t) => document.querySelector("[data-testid=native-ready]")?.textContent === t, {}, texts.readyApk);
});

test("a missing prerequisite offers Android Studio, a recheck and, for the SDK only, trying anyway", async () => {
  const noSdk = "I couldn't find the Android SDK on your computer.";
  const page = await show({
    nativeStatus: "error",
    nativeArtifact: "apk",
    nativeError: noSdk,
    nativePrereqIssue: "no-sdk",
    nativeSdkBlocked: true,
  });
  await waitFor(page, "native-error");
  assert.equal(await textOf(page, "native-error"), noSdk);
  for (const id of ["native-install-studio", "native-recheck", "native-sdk-force"]) await page.click(`[data-testid=${id}]`);
  await page.waitForFunction(() => window.__host.calls.filter(([name]) => name.startsWith("native.")).length >= 3);
  assert.deepEqual(await callsTo(page, "native.package"), [
    ["native.packageApk", { language: "en", tryAnyway: false }],
    ["native.packageApk", { language: "en", tryAnyway: true }],
  ]);
  assert.equal((await callsTo(page, "native.openStudioPage")).length, 1);

  // Old Java: no trying anyway; while publishing nothing can start.
  await setPipeline(page, {
    nativeStatus: "error",
    nativeArtifact: "aab",
    nativeError: "old",
    nativePrereqIssue: "old-java",
    deployStatus: "uploading",
  });
  await page.waitForFunction(() => !document.querySelector("[data-testid=native-sdk-force]"));
  assert.equal((await buttonOf(page, "native-recheck")).disabled, true);
  assert.equal((await buttonOf(page, "native-apk")).disabled, true);
  assert.equal((await buttonOf(page, "native-aab")).disabled, true);

  // Any other failure: its message, or the general one, and no tool buttons.
  await setPipeline(page, { nativeStatus: "error", nativeArtifact: "aab", nativeError: null });
  await page.waitForFunction((t) => document.querySelector("[data-testid=native-error]")?.textContent === t, {}, texts.error);
  assert.equal(await shown(page, "native-install-studio"), false);
});

test("the upload guide opens and closes, with the Play Console's address", async () => {
  const page = await show({});
  await waitFor(page, "native-guide-toggle");
  assert.equal(await shown(page, "native-guide"), false);
  await page.click("[data-testid=native-guide-toggle]");
  await page.waitForSelector("[data-testid=native-guide] h2", { timeout: 5000 });
  assert.equal(await page.$eval("[data-testid=native-guide] h2", (h) => h.textContent), "Uploading your app to Google Play");
  await page.waitForFunction((href) => document.querySelector("[data-testid=native-guide] a")?.getAttribute("href") === href, { timeout: 5000 }, playConsole);
  const headings = await page.$$eval("[data-testid=native-guide] h3", (all) => all.map((h) => h.textContent));
  assert.equal(headings.length, 6);
  assert.match(headings[5], /BACK UP your signing key/);
  await page.click("[data-testid=native-guide-toggle]");
  await page.waitForFunction(() => !document.querySelector("[data-testid=native-guide]"));
});
