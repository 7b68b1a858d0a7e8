// The product screen's service keys dialog, payments dialog and admin panel
// entry, mounted alone in a headless chromium against a stand-in host that
// answers "services.summary" and the actions. No Lumra executable is needed.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { launchChromium } from "./lib/chromium.mjs";
import { installHost } from "./lib/stand_in_host.mjs";
import { loadComponents, pipelineScreenInEnglish } from "./lib/view_components.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const bundle = JSON.parse(readFileSync(path.join(here, "../../resources/i18n/en.json"), "utf8"));
const keyTexts = bundle.serviceSecrets;
const payTexts = bundle.payments;
const adminTexts = bundle.build.admin;

const summary = {
  requiredKeys: [
    { name: "OPENAI_API_KEY", saved: false },
    { name: "RESEND_API_KEY", saved: true },
    { name: "STRIPE_SECRET_KEY", saved: false },
  ],
  missingKeys: ["OPENAI_API_KEY", "STRIPE_SECRET_KEY"],
  paymentBeta: true,
  paymentsOffered: true,
  webhookUrl: "https://cloud.example/api/app/stripe-webhook?slug=kafe",
  adminOffered: true,
};

const pipeline = (activeTab) => ({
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
    tabs: ["product", "status", "grow", "yours"].map((tab) => ({ tab, attention: false })),
    activeTab,
    networkInvitation: false,
    cost: null,
    changelog: [],
  },
  publishBlock: null,
});

let browser;
before(async () => {
  browser = await launchChromium("services-view");
});
after(async () => {
  await browser?.close();
});

async function show(activeTab, fields = {}) {
  const page = await browser.newPage();
  const fixed = { "services.summary": { ...summary, ...fields } };
  await page.evaluate(installHost, { pipeline: pipeline(activeTab) }, fixed);
  await loadComponents(page, pipelineScreenInEnglish);
  await page.evaluate(() => window.__mount());
  await page.waitForSelector(`[data-testid=product-panel-${activeTab}]`);
  return page;
}

const calls = (page, name) =>
  page.evaluate((n) => window.__host.calls.filter(([call]) => call === n).map(([, args]) => args), name);
const waitForText = (page, selector, text) =>
  page.waitForFunction(
    (s, t) => (document.querySelector(s)?.textContent ?? null) === t,
    { timeout: 5000 },
    selector,
    text,
  );
// Every later call of `name` answers `value`.
const answerWith = (page, name, value) =>
  page.evaluate((n, v) => (window.__host.answers[n] = () => v), name, value);
const disabled = (page, id) => page.$eval(`[data-testid=${id}]`, (button) => button.disabled);
const valueOf = (page, id) => page.$eval(`[data-testid=${id}]`, (input) => input.value);
const masked = (page, id) =>
  page.$eval(`[data-testid=${id}]`, (input) => ({
    type: input.type,
    autocomplete: input.getAttribute("autocomplete"),
    spellcheck: input.spellcheck,
  }));
const isMasked = { type: "password", autocomplete: "off", spellcheck: false };

describe("service keys", () => {
  test("the filled keys are saved; those saved are marked and emptied, a failure is shown", async () => {
    const page = await show("grow");
    await waitForText(page, "[data-testid=service-keys-cta]", keyTexts.cta.replace("{{count}}", "2"));
    await page.click("[data-testid=service-keys-cta]");
    await page.waitForSelector("[data-testid=service-keys-dialog]");

    const rows = await page.$$eval("[data-testid=service-key-row]", (all) =>
      all.map((row) => ({
        name: row.querySelector("code").textContent,
        saved: row.querySelector("[data-testid=service-key-saved]") !== null,
        placeholder: row.querySelector("input").placeholder,
      })),
    );
    assert.deepEqual(rows, [
      { name: "OPENAI_API_KEY", saved: false, placeholder: keyTexts.placeholder },
      { name: "RESEND_API_KEY", saved: true, placeholder: keyTexts.savedPlaceholder },
      { name: "STRIPE_SECRET_KEY", saved: false, placeholder: keyTexts.placeholder },
    ]);
    for (const name of ["OPENAI_API_KEY", "RESEND_API_KEY"])
      assert.deepEqual(await masked(page, `service-key-${name}`), isMasked);
    assert.ok(await page.$("[data-testid=service-keys-beta]"));

    assert.equal(await disabled(page, "service-keys-save"), true);
    await page.type("[data-testid=service-key-RESEND_API_KEY]", "   ");
    assert.equal(await disabled(page, "service-keys-save"), true);
    await page.type("[data-testid=service-key-OPENAI_API_KEY]", "sk-1");
    await page.type("[data-testid=service-key-STRIPE_SECRET_KEY]", "sk_live_2");

    await page.evaluate(() => window.__host.hold("services.saveKeys"));
    await page.click("[data-testid=service-keys-save]");
    await page.waitForFunction(() => window.__host.held["services.saveKeys"], { timeout: 5000 });
    assert.equal(await disabled(page, "service-keys-save"), true);
    assert.deepEqual(await calls(page, "services.saveKeys"), [
      { keys: { OPENAI_API_KEY: "sk-1", STRIPE_SECRET_KEY: "sk_live_2" } },
    ]);
    const failure = "Couldn’t save the key. Try again; if it persists, contact Support.";
    await page.evaluate(
      (error) => window.__host.held["services.saveKeys"].resolve({ saved: ["OPENAI_API_KEY"], error }),
      failure,
    );
    await waitForText(page, "[data-testid=service-keys-outcome]", failure);
    assert.equal(await valueOf(page, "service-key-OPENAI_API_KEY"), "");
    assert.equal(await valueOf(page, "service-key-STRIPE_SECRET_KEY"), "sk_live_2");
    assert.equal(await page.$$eval("[data-testid=service-key-saved]", (all) => all.length), 2);

    await answerWith(page, "services.saveKeys", { saved: ["STRIPE_SECRET_KEY"], error: null });
    await page.click("[data-testid=service-keys-save]");
    await waitForText(page, "[data-testid=service-keys-outcome]", keyTexts.saved);
    assert.equal(await valueOf(page, "service-key-STRIPE_SECRET_KEY"), "");
    assert.deepEqual((await calls(page, "services.saveKeys"))[1], { keys: { STRIPE_SECRET_KEY: "sk_live_2" } });
  });

  test("no entry while every key is saved and payments are not offered", async () => {
    const page = await show("grow", { missingKeys: [], paymentsOffered: false });
    await page.waitForFunction(() => window.__host.calls.some(([name]) => name === "services.summary"), {
      timeout: 5000,
    });
    assert.equal(await page.$("[data-testid=service-keys-cta]"), null);
    assert.equal(await page.$("[data-testid=payments-cta]"), null);
  });
});

describe("payments", () => {
  test("before the product is live the dialog only asks to publish", async () => {
    const page = await show("grow", { webhookUrl: null });
    await page.waitForSelector("[data-testid=payments-cta]");
    await page.click("[data-testid=payments-cta]");
    await waitForText(page, "[data-testid=payments-need-deploy]", payTexts.needDeploy);
    assert.equal(await page.$("[data-testid=payments-enable]"), null);
  });

  test("the webhook address is copied, the secrets are masked, and the form is sent as chosen", async () => {
    const page = await show("grow");
    await page.evaluate(() => {
      window.__copied = [];
      const writeText = async (text) => void window.__copied.push(text);
      Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
    });
    await page.waitForSelector("[data-testid=payments-cta]");
    await page.click("[data-testid=payments-cta]");
    await waitForText(page, "[data-testid=payments-webhook]", summary.webhookUrl);
    await page.click("[data-testid=payments-copy]");
    await waitForText(page, "[data-testid=payments-copy]", payTexts.copied);
    assert.deepEqual(await page.evaluate(() => window.__copied), [summary.webhookUrl]);
    await waitForText(page, "[data-testid=payments-copy]", payTexts.copy);

    assert.deepEqual(await masked(page, "payments-stripe-secret"), isMasked);
    assert.deepEqual(await masked(page, "payments-webhook-secret"), isMasked);
    assert.equal(await valueOf(page, "payments-amount"), "9");
    assert.equal(await page.$eval("[data-testid=payments-amount]", (input) => input.inputMode), "decimal");

    assert.equal(await disabled(page, "payments-enable"), true);
    await page.type("[data-testid=payments-stripe-secret]", "sk_test_1");
    assert.equal(await disabled(page, "payments-enable"), true);
    await page.type("[data-testid=payments-webhook-secret]", "whsec_2");
    await page.click("[data-testid=payments-amount]", { clickCount: 3 });
    await page.type("[data-testid=payments-amount]", "0,4");
    await page.select("[data-testid=payments-currency]", "try");
    await page.select("[data-testid=payments-interval]", "year");

    await answerWith(page, "services.enablePayments", { ok: false, error: null, errorKey: "payments.errAmount" });
    await page.click("[data-testid=payments-enable]");
    await waitForText(page, "[data-testid=payments-error]", payTexts.errAmount);
    assert.deepEqual(await calls(page, "services.enablePayments"), [
      { stripeSecret: "sk_test_1", webhookSecret: "whsec_2", amount: "0,4", currency: "try", interval: "year" },
    ]);

    await answerWith(page, "services.enablePayments", { ok: true, error: null, errorKey: null });
    await page.click("[data-testid=payments-enable]");
    await waitForText(page, "[data-testid=payments-success]", payTexts.success);
    assert.equal(await page.$("[data-testid=payments-enable]"), null);
  });
});

describe("admin panel", () => {
  test("the entry shows while it works, then what kept the panel from opening", async () => {
    const page = await show("status");
    await page.waitForSelector("[data-testid=admin-entry]");
    await page.evaluate(() => window.__host.hold("services.openAdmin"));
    await page.click("[data-testid=admin-open]");
    await waitForText(page, "[data-testid=admin-open]", adminTexts.opening);
    assert.equal(await disabled(page, "admin-open"), true);
    await page.evaluate(() => window.__host.held["services.openAdmin"].resolve({ outcome: "needRun", error: null }));
    await waitForText(page, "[data-testid=admin-message]", adminTexts.needRun);
    assert.equal(await disabled(page, "admin-open"), false);

    await answerWith(page, "services.openAdmin", { outcome: "failed", error: null });
    await page.click("[data-testid=admin-open]");
    await waitForText(page, "[data-testid=admin-message]", adminTexts.failed);
    await answerWith(page, "services.openAdmin", { outcome: "opened", error: null });
    await page.click("[data-testid=admin-open]");
    await waitForText(page, "[data-testid=admin-message]", null);
  });
});
