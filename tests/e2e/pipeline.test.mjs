// One idea carried through the whole pipeline by the real executable, the
// real pinned Claude Code CLI and a scripted model API: typed into the idea
// screen, specified, confirmed, built, checked with real npm, reviewed and
// listed, then shown on its own screen. Also a failing first test run that
// one repair fixes (in English), and a Stop.
import { after, afterEach, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { setTimeout as sleep } from "node:timers/promises";
import { ModelApiFake } from "./lib/model_api.mjs";
import { launchAtIdeaScreen as launch, pipelineState, waitForStatus } from "./lib/pipeline.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const bundle = (lang) => JSON.parse(readFileSync(path.join(here, `../../resources/i18n/${lang}.json`), "utf8"));
const bundles = { tr: bundle("tr"), en: bundle("en") };
const text = (lang, key) => key.split(".").reduce((node, part) => node[part], bundles[lang]);
const shown = (app, selector) => app.page.$eval(selector, (e) => e.textContent);

// The finished product's own screen, drawn from the screen the host decided
// (`state.productScreen`) in the interface language `lang`.
async function assertProductScreen(app, state, lang) {
  await app.page.waitForSelector("[data-testid=product-screen]");
  const screen = state.productScreen;
  assert.equal(await shown(app, "[data-testid=proof-kicker]"), text(lang, screen.proof.kicker));
  assert.equal(await shown(app, "[data-testid=test-badge]"), text(lang, screen.testBadge.text));
  assert.equal(await shown(app, "[data-testid=review-badge]"), text(lang, screen.reviewBadge.text));
  assert.equal(await shown(app, "[data-testid=product-name]"), screen.header.name);
  const tabs = await app.page.$$eval("[role=tab]", (buttons) => buttons.map((b) => b.textContent));
  assert.deepEqual(tabs, screen.tabs.map(({ tab }) => text(lang, `build.tabs.${tab}`)));
  assert.match(await shown(app, "[data-testid=product-cost]"), /: \$\d+\.\d{2,4}$/);
}

async function submitIdea(app, idea) {
  await app.page.click("[data-testid=idea-input]");
  await app.page.keyboard.type(idea);
  await app.page.keyboard.down("Control");
  await app.page.keyboard.press("Enter");
  await app.page.keyboard.up("Control");
}

describe("the build pipeline with the real agent CLI", () => {
  let fake;
  let app;
  before(async () => {
    fake = await ModelApiFake.start();
  });
  after(async () => {
    await fake?.stop();
  });
  afterEach(async () => {
    await app?.dispose();
    app = undefined;
  });

  test("an idea typed on the idea screen becomes a tested, reviewed product in the list", async () => {
    app = await launch(fake);
    await submitIdea(app, "Kafem için bir tanıtım sayfası FAKE_PRODUCT");

    const review = await waitForStatus(app, ["review-spec", "error"]);
    assert.equal(review.status, "review-spec", review.error);
    assert.ok(review.plan.length > 0);
    await app.page.waitForSelector("[data-testid=spec-text]");
    await app.page.click("[data-testid=confirm-build]");

    const seen = new Set();
    const done = await waitForStatus(app, ["done", "error"], seen);
    assert.equal(done.status, "done", done.error);
    assert.ok(seen.has("building"), [...seen].join(", "));
    assert.equal(done.testStatus, "pass");
    assert.equal(done.reviewResult.verdict, "clean");
    assert.ok(done.costUsd > 0);
    assert.equal(done.planStep, done.plan.length + 1);
    assert.ok(existsSync(path.join(done.projectDir, "dist", "index.html")));

    const { projects } = await app.invoke("store.snapshot", { name: "projects" });
    assert.equal(projects.length, 1);
    assert.equal(projects[0].id, done.currentProjectId);
    assert.equal(projects[0].testStatus, "pass");
    assert.equal(projects[0].costUsd, done.costUsd);

    // The product lands on its own screen: registered, so every tab but the
    // status one (no backend, not published).
    await assertProductScreen(app, done, "tr");
    assert.equal(done.productScreen.header.name, "Kafem için bir tanıtım sayfası FAKE_PRODUCT");
    assert.deepEqual(done.productScreen.tabs.map(({ tab }) => tab), ["product", "grow", "yours"]);

    // Back to the list, and opened again from there: the same screen, now
    // with the changes the product's folder lists.
    await app.page.click("[data-testid=product-back]");
    const card = await app.page.waitForSelector("[data-testid=project-card]");
    assert.match(await card.evaluate((node) => node.textContent), /Kafem için bir tanıtım sayfası/);
    await card.$eval("button", (open) => open.click());
    await app.page.waitForSelector("[data-testid=product-changelog]");
    await app.page.click("[data-testid=product-changelog] button");
    assert.match(await shown(app, "[data-testid=product-changelog] ul"), /İlk sürüm/);
    await assertProductScreen(app, await pipelineState(app), "tr");
  });

  test("a failing first test run is repaired once and the product passes", async () => {
    app = await launch(fake);
    await app.invoke("preferences.setLocale", { locale: "en" });
    await app.invoke("pipeline.setIdea", { idea: "Bir sayaç sayfası FAKE_PRODUCT_FAILTEST" });
    await app.invoke("pipeline.startSpec", { skipSimilar: true });
    await waitForStatus(app, ["review-spec"]);
    await app.invoke("pipeline.confirmBuild", { remote: false });

    const seen = new Set();
    const done = await waitForStatus(app, ["done", "error"], seen);
    assert.equal(done.status, "done", done.error);
    assert.ok(seen.has("healing"), [...seen].join(", "));
    assert.equal(done.testStatus, "pass");
    await assertProductScreen(app, done, "en");
  });

  test("Stop during the build leaves the idea, no product and ignores the late result", async () => {
    app = await launch(fake);
    const idea = "Durdurulacak bir sayfa FAKE_PRODUCT_SLOW";
    await app.invoke("pipeline.setIdea", { idea });
    await app.invoke("pipeline.startSpec", { skipSimilar: true });
    await waitForStatus(app, ["review-spec"]);
    await app.invoke("pipeline.confirmBuild", { remote: false });
    await waitForStatus(app, ["building"]);
    // Let the agent get going before the Stop.
    await app.page.waitForFunction(
      () => document.querySelectorAll("[data-testid=build-details] li").length > 0 ||
        document.querySelector("[data-testid=build-activity]")?.textContent !== "",
    );
    await sleep(1500);
    await app.page.click("[data-testid=build-stop]");
    await app.page.click("[data-testid=build-stop-confirm]");

    const stopped = await waitForStatus(app, ["idle"]);
    assert.equal(stopped.idea, idea);
    assert.equal(stopped.spec, null);
    await sleep(3000);
    assert.equal((await pipelineState(app)).status, "idle");
    const { projects } = await app.invoke("store.snapshot", { name: "projects" });
    assert.deepEqual(projects, []);
  });
});
