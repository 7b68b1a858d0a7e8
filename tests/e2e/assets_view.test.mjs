// The image assets step and dialog of the product screen, mounted alone in a
// headless chromium against a stand-in host: the step only with a product
// folder, the copying spinner, the list without duplicates, the copy error,
// the note once there is something to place, and what "Apply & place" does
// with each outcome. No Lumra executable is needed.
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

const pipeline = {
  status: "done",
  idea: "A menu page for my café",
  projectDir: "/home/ayse/LumraProjects/kafe-menu-k3f9",
  currentProjectId: "p1",
  features: [],
  productScreen: {
    header: { name: "kafe menu", idea: "A menu page for my café", live: "none", liveText: "build.nav.liveNone" },
    proof: { case: "proven", kicker: "build.done.proofKicker", heading: "build.done.heading" },
    testBadge: null,
    reviewBadge: null,
    reviewNote: null,
    escalation: false,
    readiness: { ready: 1, total: 6, percent: 17, steps: [] },
    recentHeals: 0,
    liveAddress: null,
    tabs: [{ tab: "product", attention: false }],
    activeTab: "product",
    networkInvitation: false,
    cost: "$0.0500",
    changelog: [],
  },
};

let browser;
before(async () => {
  browser = await launchChromium("assets-view");
});
after(async () => {
  await browser?.close();
});

async function show(state) {
  const page = await browser.newPage();
  await page.setViewport({ width: 720, height: 480 });
  await page.evaluate(installHost, { pipeline: state }, {});
  await loadComponents(page, pipelineScreenInEnglish);
  await page.evaluate(() => window.__mount());
  await page.waitForSelector("[data-testid=product-screen]");
  return page;
}

const present = (page, id) => page.$(`[data-testid=${id}]`).then((node) => node !== null);
const textOf = (page, id) => page.$eval(`[data-testid=${id}]`, (e) => e.textContent).catch(() => null);
const disabled = (page, id) => page.$eval(`[data-testid=${id}]`, (button) => button.disabled);
const shownPaths = (page) => page.$$eval("[data-testid=assets-path]", (items) => items.map((i) => i.textContent));
const answer = (page, name, value) =>
  page.evaluate((n, v) => (window.__host.answers[n] = () => v), name, value);
const calls = (page, name) =>
  page.evaluate((n) => window.__host.calls.filter(([call]) => call === n).map(([, args]) => args), name);

describe("image assets", () => {
  test("the step shows only with a product folder", async () => {
    const page = await show({ ...pipeline, projectDir: null });
    assert.equal(await present(page, "assets-step"), false);
    const withFolder = await show(pipeline);
    assert.equal(await textOf(withFolder, "assets-cta"), en.assets.cta);
  });

  test("picking copies with a spinner, lists each reference once and shows a failed copy", async () => {
    const page = await show(pipeline);
    await page.click("[data-testid=assets-cta]");
    await page.waitForSelector("[data-testid=assets-dialog]");
    assert.equal(await disabled(page, "assets-apply"), true);
    assert.equal(await present(page, "assets-description"), false);

    await page.evaluate(() => window.__host.hold("assets.pick"));
    await page.click("[data-testid=assets-pick]");
    await page.waitForSelector("[data-testid=assets-pick] .spinner");
    assert.equal(await disabled(page, "assets-pick"), true);
    await page.evaluate(() => window.__host.held["assets.pick"].resolve({ added: ["/assets/logo.png"], error: false }));
    await page.waitForSelector("[data-testid=assets-description]");
    assert.equal(await page.$("[data-testid=assets-pick] .spinner"), null);
    assert.equal(await disabled(page, "assets-apply"), false);

    // The copies before a failure come with it.
    await answer(page, "assets.pick", { added: ["/assets/logo.png", "/assets/photo.jpg"], error: true });
    await page.click("[data-testid=assets-pick]");
    await page.waitForSelector("[data-testid=assets-error]");
    assert.equal(await textOf(page, "assets-error"), en.assets.error);
    assert.deepEqual(await shownPaths(page), ["/assets/logo.png", "/assets/photo.jpg"]);

    // Choosing nothing changes nothing but the old error.
    await answer(page, "assets.pick", null);
    await page.click("[data-testid=assets-pick]");
    await page.waitForFunction(() => !document.querySelector("[data-testid=assets-error]"));
    assert.deepEqual(await shownPaths(page), ["/assets/logo.png", "/assets/photo.jpg"]);
  });

  test("Apply & place closes once the change started and keeps everything when it did not", async () => {
    const page = await show(pipeline);
    await page.click("[data-testid=assets-cta]");
    await answer(page, "assets.pick", { added: ["/assets/logo.png"], error: false });
    await page.click("[data-testid=assets-pick]");
    await page.waitForSelector("[data-testid=assets-description]");
    await page.type("[data-testid=assets-description]", "card image");

    // outcome (or a refused call) and the line the dialog then shows
    const cases = [
      ["invalid", en.build.iterate.notStarted],
      ["busy", en.build.iterate.busy],
      [null, en.build.iterate.notStarted],
    ];
    for (const [outcome, line] of cases) {
      await page.evaluate(
        (o) => (window.__host.answers["assets.apply"] = () => (o ? { outcome: o } : Promise.reject("the host is gone"))),
        outcome,
      );
      await page.click("[data-testid=assets-apply]");
      await page.waitForFunction((text) => document.querySelector("[data-testid=assets-line]")?.textContent === text, {}, line);
      assert.deepEqual(await shownPaths(page), ["/assets/logo.png"], String(outcome));
      assert.equal(await page.$eval("[data-testid=assets-description]", (i) => i.value), "card image");
    }
    assert.deepEqual(await calls(page, "assets.apply"), Array(3).fill({ paths: ["/assets/logo.png"], description: "card image" }));

    await answer(page, "assets.apply", { outcome: "started" });
    await page.click("[data-testid=assets-apply]");
    await page.waitForFunction(() => !document.querySelector("[data-testid=assets-dialog]"));
  });
});
