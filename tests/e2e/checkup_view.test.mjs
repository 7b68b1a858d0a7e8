// The checkup card of a published product through the real executable and
// the cloud stand-in: the automatic check's findings in plain words in both
// languages (a code without a text left out), the status tab's attention
// dot, a repair that did not finish and one that did, and a check that
// keeps the buttons disabled while it runs.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { LumraApp, waitFor } from "./lib/app.mjs";
import { CloudStandIn } from "./lib/cloud_standin.mjs";
import { seedPublishedProduct } from "./lib/state_db.mjs";
import { byTestId } from "./lib/test_ids.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const bundle = (locale) =>
  JSON.parse(readFileSync(path.join(here, `../../resources/i18n/${locale}.json`), "utf8")).build.checkup;
const texts = { tr: bundle("tr"), en: bundle("en") };

const findings = [
  { code: "published", level: "ok" },
  { code: "email_quota", level: "warn" },
  { code: "dns_propagation", level: "warn" },
  { code: "backend_ready", level: "unknown" },
];
const warned = { verdict: "warn", fixable: true, findings, checkedAt: "2026-11-20T09:30:00Z" };

describe("the checkup card", () => {
  let cloud;
  let app;
  const page = () => app.page;
  const { textOf, shown, waitForText } = byTestId(page);
  const lines = () =>
    page().$$eval("[data-testid=checkup-findings] li", (items) =>
      items.map((item) => [item.dataset.code, item.textContent]),
    );
  const dots = () =>
    page().$$eval("[role=tab]", (tabs) =>
      tabs.filter((tab) => tab.querySelector("[data-testid=tab-attention]")).map((tab) => tab.dataset.tab),
    );

  before(async () => {
    cloud = await CloudStandIn.start();
    cloud.scriptCheckup("check", [{ result: warned }]);
    app = await LumraApp.launch({
      env: { LUMRA_CLOUD_BASE_URL: cloud.baseUrl },
      prepare: (home) => {
        seedPublishedProduct(home);
        return {};
      },
    });
    await waitFor(
      async () => (await app.invoke("store.snapshot", { name: "session" })).mode === "lumra" || undefined,
      "the signed-in session",
    );
    await app.invoke("pipeline.openSavedProduct", { id: "kafe" });
  });
  after(async () => {
    await app?.dispose();
    await cloud?.stop();
  });

  test("the automatic check shows its findings in words, with the dots for its warnings", async () => {
    await page().waitForSelector("[role=tab][data-tab=status] [data-testid=tab-attention]", { timeout: 15000 });
    assert.deepEqual(await dots(), ["product", "status"]);
    await page().click("[role=tab][data-tab=status]");
    await waitForText("checkup-verdict", texts.tr.verdictWarn);

    assert.equal(await textOf("checkup-run"), texts.tr.run);
    assert.equal(await textOf("checkup-fix"), texts.tr.fix);
    assert.deepEqual(await lines(), [
      ["published", `✓${texts.tr.f.published.ok}`],
      ["email_quota", `⚠${texts.tr.f.email_quota.warn}`],
      ["backend_ready", `–${texts.tr.f.backend_ready.unknown}`],
    ]);
    assert.match(await textOf("checkup-checked-at"), /^Son kontrol: .*2026/);
    for (const id of ["checkup-failed", "checkup-repair-failed", "checkup-repaired", "checkup-unknown-note"])
      assert.equal(await shown(id), false, id);

    await app.invoke("preferences.setLocale", { locale: "en" });
    await waitForText("checkup-verdict", texts.en.verdictWarn);
    assert.deepEqual(
      (await lines()).map(([, line]) => line.slice(1)),
      [texts.en.f.published.ok, texts.en.f.email_quota.warn, texts.en.f.backend_ready.unknown],
    );
    assert.equal(await textOf("checkup-fix"), texts.en.fix);

    const asked = (await cloud.requests()).filter((request) => request.path === "/api/backend/checkup");
    assert.equal(asked.length, 1);
    assert.equal(asked[0].method, "GET");
    assert.equal(asked[0].query.clientId, "kafe");
    assert.equal(asked[0].headers["x-api-key"], "tok-e2e");
  });

  test("a repair that did not finish says so; one that did shows the fresh status", async () => {
    cloud.scriptCheckup("repair", [{ result: { ...warned, repairFailed: true }, delayMs: 500 }]);
    await cloud.requests(); // the script is in place once the stand-in has answered
    await page().click("[data-testid=checkup-fix]");
    await waitForText("checkup-fix", texts.en.fixing);
    assert.equal(await page().$eval("[data-testid=checkup-run]", (button) => button.disabled), true);
    assert.equal(await page().$eval("[data-testid=checkup-fix]", (button) => button.disabled), true);
    await waitForText("checkup-repair-failed", texts.en.repairFailed);
    assert.equal(await shown("checkup-repaired"), false);

    await page().click("[data-testid=checkup-fix]");
    await waitForText("checkup-repaired", texts.en.repairDone);
    await waitForText("checkup-verdict", texts.en.verdictOk);
    assert.equal(await shown("checkup-repair-failed"), false);
    assert.equal(await shown("checkup-fix"), false);
    assert.equal((await lines()).length, 8);
    await page().waitForFunction(() => !document.querySelector("[data-testid=tab-attention]"), { timeout: 15000 });
  });

  test("a failed check keeps the last findings, says so and needs attention", async () => {
    cloud.scriptCheckup("check", [
      { status: 503, delayMs: 500 },
      { result: { verdict: "unknown", findings: [{ code: "live_health", level: "unknown" }] } },
    ]);
    await cloud.requests();
    await page().click("[data-testid=checkup-run]");
    await waitForText("checkup-run", texts.en.running);
    assert.equal(await page().$eval("[data-testid=checkup-run]", (button) => button.disabled), true);
    assert.equal(await shown("checkup-repaired"), false);
    await waitForText("checkup-failed", texts.en.failed);
    assert.equal(await textOf("checkup-verdict"), texts.en.verdictOk);
    await page().waitForSelector("[role=tab][data-tab=status] [data-testid=tab-attention]", { timeout: 15000 });

    await page().click("[data-testid=checkup-run]");
    await waitForText("checkup-verdict", texts.en.verdictUnknown);
    assert.equal(await shown("checkup-failed"), false);
    assert.equal(await textOf("checkup-unknown-note"), texts.en.unknownNote);
    assert.deepEqual(await lines(), [["live_health", `–${texts.en.f.live_health.unknown}`]]);
  });
});
