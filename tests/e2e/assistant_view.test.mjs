// The help assistant over a finished product, with the real executable, the
// real pinned Claude Code CLI and the scripted model API: the Help button
// under the header, a suggested question answered in plain words with its next
// step, a technical answer replaced by the failure line, and a close that
// forgets the conversation.
import { after, afterEach, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { ModelApiFake } from "./lib/model_api.mjs";
import { launchAtIdeaScreen as launch, startBuild, waitForStatus } from "./lib/pipeline.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const en = JSON.parse(readFileSync(path.join(here, "../../resources/i18n/en.json"), "utf8"));
const assistantText = en.build.assistant;

// The answer the model API fake gives to the help prompt (help_scenario.h).
const fakeAnswer = "Your product is ready to go live. Press publish to put it online.";

const entriesOf = (app) =>
  app.page.$$eval("[data-testid=assistant-entry]", (items) =>
    items.map((item) => ({
      who: item.dataset.who,
      text: item.querySelector(".assistant__text").textContent,
      next: item.querySelector("[data-testid=assistant-next]")?.textContent ?? null,
    })),
  );

// Waits (bounded) for `count` entries in the conversation.
async function waitForEntries(app, count) {
  await app.page.waitForFunction(
    (n) => document.querySelectorAll("[data-testid=assistant-entry]").length >= n,
    { timeout: 60000 },
    count,
  );
  return entriesOf(app);
}

describe("the help assistant", () => {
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

  test("answers a suggested question over a finished product and refuses a technical answer", async () => {
    app = await launch(fake);
    await app.invoke("preferences.setLocale", { locale: "en" });
    await startBuild(app, "A landing page for my cafe FAKE_PRODUCT");
    const done = await waitForStatus(app, ["done", "error"]);
    assert.equal(done.status, "done", done.error);

    // Below the header, above the rest of the product screen.
    const open = await app.page.waitForSelector("[data-testid=assistant-open]");
    assert.equal(await open.evaluate((button) => button.textContent), assistantText.open);
    const order = await app.page.$eval("[data-testid=product-screen]", (screen) => {
      const header = screen.querySelector("[data-testid=product-name]");
      const help = screen.querySelector("[data-testid=assistant-open]");
      const proof = screen.querySelector("[data-testid=proof-kicker]");
      const follows = (a, b) => Boolean(a.compareDocumentPosition(b) & Node.DOCUMENT_POSITION_FOLLOWING);
      return follows(header, help) && follows(help, proof);
    });
    assert.ok(order, "the Help button stands between the header and the screen");
    await open.click();

    // A registered product that was never published.
    await app.page.waitForSelector("[data-testid=assistant-panel]");
    const suggestions = await app.page.$$eval("[data-testid=assistant-suggestion]", (buttons) =>
      buttons.map((button) => button.textContent),
    );
    assert.deepEqual(suggestions, [assistantText.suggest.publish, assistantText.suggest.addSomething]);
    await app.page.click("[data-testid=assistant-suggestion]");

    const answered = await waitForEntries(app, 2);
    assert.deepEqual(answered, [
      { who: "user", text: `${assistantText.you}: ${assistantText.suggest.publish}`, next: null },
      { who: "assistant", text: `Lumra: ${fakeAnswer}`, next: `→ ${assistantText.next.publish}` },
    ]);
    assert.equal(await app.page.$("[data-testid=assistant-suggestion]"), null, "suggestions only while empty");

    // The fake names a source file for this question: the user sees the
    // failure line, and the question stays.
    const question = "Where do I change the heading? FAKE_HELP_TECHNICAL";
    await app.page.type("[data-testid=assistant-input]", question);
    await app.page.click("[data-testid=assistant-send]");
    const refused = await waitForEntries(app, 4);
    assert.deepEqual(refused.slice(2), [
      { who: "user", text: `${assistantText.you}: ${question}`, next: null },
      { who: "assistant", text: `Lumra: ${assistantText.failed}`, next: null },
    ]);
    await app.page.waitForFunction(
      (label) => document.querySelector("[data-testid=assistant-send]").textContent === label,
      { timeout: 10000 },
      assistantText.send,
    );

    // Closed, the conversation is forgotten.
    await app.page.click("[data-testid=assistant-close]");
    await (await app.page.waitForSelector("[data-testid=assistant-open]")).click();
    await app.page.waitForSelector("[data-testid=assistant-suggestion]");
    assert.deepEqual((await app.invoke("store.snapshot", { name: "assistant" })).entries, []);
  });
});
