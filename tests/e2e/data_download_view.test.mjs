// The yours tab's data download, mounted alone in a headless chromium
// against a stand-in host that answers "data.download". No Lumra executable
// is needed.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { launchChromium } from "./lib/chromium.mjs";
import { installHost } from "./lib/stand_in_host.mjs";
import { loadComponents, pipelineScreenInEnglish } from "./lib/view_components.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const texts = JSON.parse(readFileSync(path.join(here, "../../resources/i18n/en.json"), "utf8")).build.source;

const session = (hasLumraToken) => ({
  mode: "local",
  hasLumraToken,
  hasAnthropicKey: false,
  managedAi: false,
  ecosystem: false,
  authHydrated: true,
  authReady: true,
});

const pipeline = (currentProjectId) => ({
  status: "done",
  idea: "Kafem için bir menü sayfası",
  projectDir: `/home/ayse/LumraProjects/${currentProjectId}`,
  currentProjectId,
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
    tabs: ["product", "yours"].map((tab) => ({ tab, attention: false })),
    activeTab: "yours",
    networkInvitation: false,
    cost: null,
    changelog: [],
  },
  publishBlock: null,
});

let browser;
before(async () => {
  browser = await launchChromium("data-download-view");
});
after(async () => {
  await browser?.close();
});

async function show(signedIn) {
  const page = await browser.newPage();
  await page.evaluate(installHost, { pipeline: pipeline("kafe"), session: session(signedIn) });
  await loadComponents(page, pipelineScreenInEnglish);
  await page.evaluate(() => window.__mount());
  await page.waitForSelector("[data-testid=product-panel-yours]");
  return page;
}

const line = (page) =>
  page.$eval("[data-testid=data-download-line]", (p) => ({ text: p.textContent, tone: p.dataset.tone }));
const waitForLine = (page, text) =>
  page.waitForFunction(
    (t) => document.querySelector("[data-testid=data-download-line]")?.textContent === t,
    { timeout: 5000 },
    text,
  );
const button = (page) =>
  page.$eval("[data-testid=data-download-button]", (b) => ({ text: b.textContent, disabled: b.disabled }));

test("a download shows its progress, then the host's notice, and another product starts idle", async () => {
  const page = await show(true);
  await page.waitForSelector("[data-testid=data-download]");
  assert.deepEqual(await button(page), { text: texts.dataDownload, disabled: false });

  await page.evaluate(() => window.__host.hold("data.download"));
  await page.click("[data-testid=data-download-button]");
  await page.waitForFunction(() => window.__host.held["data.download"], { timeout: 5000 });
  assert.deepEqual(await button(page), { text: texts.dataDownloading, disabled: true });
  const file = "lumra-veri-2025-03-07-1430.json";
  const downloaded = { textKey: "build.source.dataDownloaded", tone: "positive", file };
  await page.evaluate((answer) => window.__host.held["data.download"].resolve(answer), downloaded);
  await waitForLine(page, texts.dataDownloaded.replace("{{file}}", file));
  assert.deepEqual(await button(page), { text: texts.dataDownload, disabled: false });

  const answers = [
    [{ textKey: "build.source.dataBusy", tone: "muted", error: "data-export-failed-429" }, texts.dataBusy, "muted"],
    [{ textKey: "build.source.dataSignin", tone: "danger", error: "signin-required" }, texts.dataSignin, "danger"],
  ];
  for (const [answer, text, tone] of answers) {
    await page.evaluate((a) => (window.__host.answers["data.download"] = () => a), answer);
    await page.click("[data-testid=data-download-button]");
    await waitForLine(page, text);
    assert.deepEqual(await line(page), { text, tone });
  }

  await page.evaluate((state) => window.__host.setStore("pipeline", state), pipeline("defter"));
  await page.waitForFunction(() => !document.querySelector("[data-testid=data-download-line]"), { timeout: 5000 });
  assert.ok(await page.$("[data-testid=data-download-button]"));
});

test("a refused call shows the general error; without an account token there is no section", async () => {
  const page = await show(true);
  await page.evaluate(() => (window.__host.answers["data.download"] = () => Promise.reject("no product is open")));
  await page.click("[data-testid=data-download-button]");
  await waitForLine(page, texts.dataError);
  assert.equal((await line(page)).tone, "danger");

  const signedOut = await show(false);
  await signedOut.waitForSelector("[data-testid=product-panel-yours] h2");
  assert.equal(await signedOut.$("[data-testid=data-download]"), null);
});
