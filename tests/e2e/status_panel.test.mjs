// The status tab's product health panel through the real executable and the
// cloud stand-in: a published product with a backend shows its live
// numbers, records, problem flows, the repairs Lumra made and the offer of a
// larger repair in both languages; "Not now" keeps the offer away after a restart; a slow load
// shows that it loads, and a failed one says so without losing the health
// line; hundreds of flows list the largest and count the rest. Each answer
// of the stand-in holds until the next is chosen, so the automatic repair
// check reading the same metrics meanwhile changes nothing.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, rmSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { LumraApp, waitFor } from "./lib/app.mjs";
import { CloudStandIn } from "./lib/cloud_standin.mjs";
import { seedPublishedProduct, seedValues } from "./lib/state_db.mjs";
import { byTestId } from "./lib/test_ids.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const bundle = (locale) =>
  JSON.parse(readFileSync(path.join(here, `../../resources/i18n/${locale}.json`), "utf8")).observe;
const texts = { tr: bundle("tr"), en: bundle("en") };
const fill = (text, values) => text.replace(/\{\{(\w+)\}\}/g, (_, name) => String(values[name]));

const hour = 3600 * 1000;
const twoHoursAgo = new Date(Date.now() - 2 * hour).toISOString();
const threeDaysAgo = new Date(Date.now() - 72 * hour).toISOString();
const ago = (locale, value, unit) => new Intl.RelativeTimeFormat(locale, { numeric: "auto" }).format(value, unit);

// Two flows failing often enough: a repair too large to run on its own.
const metrics = {
  users: 1280,
  newUsers7d: 42,
  revenue: { currency: "eur", mrr: 12345.5, activeSubscribers: 31, churnRate: 0.042 },
  tables: [
    { name: "profiles", count: 12 },
    { name: "app_events", count: 0 },
    { name: "saved_listings", count: 4 },
  ],
  errors: [
    { flow: "checkout", message: "Cannot read properties of undefined", count: 8, lastAt: twoHoursAgo },
    { flow: "login", message: "Invalid login", count: 5, lastAt: threeDaysAgo },
    { flow: "", message: "fetch failed", count: 1, lastAt: threeDaysAgo },
  ],
};

// Two repairs that ran: the newest one Lumra started on its own.
const repairs = [
  { at: Date.now() - 2 * hour, flow: "checkout", outcome: "live", automatic: true },
  { at: Date.now() - 72 * hour, flow: "", outcome: "failed", automatic: false },
];

function prepareHome(home) {
  seedPublishedProduct(home, { hasBackend: true });
  seedValues(home, { "lumra.heal.history.kafe": JSON.stringify(repairs) });
  return {};
}

describe("the product health panel", () => {
  let cloud;
  let app;
  const page = () => app.page;
  const { textOf, shown, waitForText } = byTestId(page);
  const listed = (id) => page().$$eval(`[data-testid=${id}] li`, (items) => items.map((item) => item.textContent));
  const bars = () =>
    page().$$eval("[data-testid=status-problems] .status-panel__bar-fill", (fills) =>
      fills.map((fill) => fill.style.width),
    );

  async function launch(home) {
    app = await LumraApp.launch({
      env: { LUMRA_CLOUD_BASE_URL: cloud.baseUrl },
      home,
      keepHome: true,
      prepare: home ? undefined : prepareHome,
    });
    await waitFor(
      async () => (await app.invoke("store.snapshot", { name: "session" })).mode === "lumra" || undefined,
      "the signed-in session",
    );
    await app.invoke("pipeline.openSavedProduct", { id: "kafe" });
    await page().waitForSelector("[role=tab][data-tab=status]", { timeout: 15000 });
    await page().click("[role=tab][data-tab=status]");
  }

  before(async () => {
    cloud = await CloudStandIn.start();
    cloud.answer("GET", "/api/backend/health", 200, { deployed: true, health: "healthy" });
    cloud.answer("GET", "/api/backend/metrics", 200, metrics);
    await launch();
  });
  after(async () => {
    const home = app?.home;
    await app?.dispose();
    if (home) rmSync(home, { recursive: true, force: true });
    await cloud?.stop();
  });

  test("shows the live numbers, records, problem flows and the repair on offer in both languages", async () => {
    await waitForText("status-users", "1.280");
    assert.equal(await textOf("status-title"), texts.tr.title);
    assert.equal(await textOf("status-health"), texts.tr.health.up);
    assert.equal(await textOf("status-new7d"), "42");
    assert.equal(await textOf("status-mrr"), "€12,345.5");
    assert.equal(await textOf("status-subscribers"), "31");
    assert.equal(await textOf("status-churn"), "%4.2");
    assert.deepEqual(await listed("status-records"), ["Kullanıcı profilleri12", "Saved listings4"]);
    assert.deepEqual(await listed("status-problems"), [
      `Ödeme · 8× · ${ago("tr", -2, "hour")}`,
      `Giriş · 5× · ${ago("tr", -3, "day")}`,
      `${texts.tr.flowGeneral} · 1× · ${ago("tr", -3, "day")}`,
    ]);
    assert.deepEqual(await bars(), ["100%", "63%", "13%"]);
    assert.equal(await textOf("status-repairs-title"), texts.tr.repairs.title);
    assert.deepEqual(await listed("status-repairs"), [
      `“Ödeme” · ${texts.tr.repairs.live} · ${texts.tr.repairs.automatic} · ${ago("tr", -2, "hour")}`,
      `“${texts.tr.flowGeneral}” · ${texts.tr.repairs.failed} · ${ago("tr", -3, "day")}`,
    ]);
    assert.equal(
      await textOf("status-offer"),
      fill(texts.tr.heal.askBody, { flow: "Ödeme", cost: "$0.80" }) +
        fill(texts.tr.heal.cap, { cap: "$3.00" }) +
        texts.tr.heal.fix +
        texts.tr.heal.skip,
    );
    const absent = ["status-error", "status-loading", "status-no-errors", "status-problems-more", "status-last-repair"];
    for (const id of absent) assert.equal(await shown(id), false, id);

    await app.invoke("preferences.setLocale", { locale: "en" });
    await waitForText("status-title", texts.en.title);
    await waitForText("status-users", "1,280");
    assert.deepEqual(await listed("status-records"), ["User profiles12", "Saved listings4"]);
    assert.equal((await listed("status-problems"))[0], `Checkout · 8× · ${ago("en", -2, "hour")}`);
    assert.equal(
      (await listed("status-repairs"))[0],
      `“Checkout” · ${texts.en.repairs.live} · ${texts.en.repairs.automatic} · ${ago("en", -2, "hour")}`,
    );
    assert.equal(
      await page().$eval("[data-testid=status-offer] p", (node) => node.textContent),
      fill(texts.en.heal.askBody, { flow: "Checkout", cost: "$0.80" }),
    );

    const asked = (await cloud.requests()).filter((request) => request.path.startsWith("/api/backend/"));
    for (const endpoint of ["/api/backend/metrics", "/api/backend/health"]) {
      const calls = asked.filter((request) => request.path === endpoint);
      assert.ok(calls.length >= 1, endpoint);
      assert.equal(calls.at(-1).query.clientId, "kafe");
      assert.equal(calls.at(-1).headers["x-api-key"], "tok-e2e");
    }
  });

  test("a slow load shows that it loads; a failed one says so and keeps the health line", async () => {
    cloud.answer("GET", "/api/backend/metrics", 500, { error: "boom" }, 1500);
    await cloud.requests();
    await page().click("[data-testid=status-refresh]");
    await waitForText("status-loading", texts.en.loading);
    assert.equal(await page().$eval("[data-testid=status-refresh]", (button) => button.disabled), true);
    await waitForText("status-error", texts.en.error);
    assert.equal(await textOf("status-health"), texts.en.health.up);
    for (const id of ["status-numbers", "status-records", "status-problems", "status-offer"])
      assert.equal(await shown(id), false, id);
    assert.equal(await page().$eval("[data-testid=status-refresh]", (button) => button.disabled), false);

    // An error log that is no list, numbers of the wrong kind: the numbers
    // that can be read, and no problem flows.
    cloud.answer("GET", "/api/backend/metrics", 200, { users: "many", newUsers7d: 3, errors: "lots" });
    await cloud.requests();
    await page().click("[data-testid=status-refresh]");
    await waitForText("status-new7d", "3");
    assert.equal(await textOf("status-users"), "0");
    for (const id of ["status-error", "status-problems", "status-no-errors", "status-offer"])
      assert.equal(await shown(id), false, id);
  });

  test("hundreds of failing flows list the twenty largest and count the rest", async () => {
    const errors = Array.from({ length: 300 }, (_, index) => ({
      flow: `flow_${index}`,
      message: "m",
      count: index < 280 ? 1 : 2,
    }));
    cloud.answer("GET", "/api/backend/metrics", 200, { errors });
    await cloud.requests();
    await page().click("[data-testid=status-refresh]");
    await waitForText("status-problems-more", fill(texts.en.more, { count: "280" }));
    const lines = await listed("status-problems");
    assert.equal(lines.length, 20);
    assert.equal(lines[0], "Flow 280 · 2×");
    assert.equal(await shown("status-offer"), false);

    cloud.answer("GET", "/api/backend/metrics", 200, { errors: [] });
    await cloud.requests();
    await page().click("[data-testid=status-refresh]");
    await waitForText("status-no-errors", texts.en.noErrors);
  });

  test("Not now hides the offer, and it stays away after a restart", async () => {
    cloud.answer("GET", "/api/backend/metrics", 200, metrics);
    await cloud.requests();
    await page().click("[data-testid=status-refresh]");
    await page().waitForSelector("[data-testid=status-offer]", { timeout: 15000 });
    await page().click("[data-testid=status-skip]");
    await page().waitForFunction(() => !document.querySelector("[data-testid=status-offer]"), { timeout: 15000 });

    const home = app.home;
    await app.dispose();
    await launch(home);
    await waitForText("status-users", "1,280");
    assert.equal(await shown("status-offer"), false);
    assert.equal((await listed("status-problems")).length, 3);
  });
});
