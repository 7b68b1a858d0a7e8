// The custom-domain dialog through the real executable and the cloud
// stand-in, for a product published there: opened from the grow tab, a
// domain typed with capitals and spaces connects, its records show with the
// CNAME first, a record's value is copied, closing and reopening picks up
// the pending domain again, and once the stand-in validates it the dialog
// says the domain is live. The address-change question's "Connect my own
// domain" opens the same dialog.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { LumraApp, waitFor } from "./lib/app.mjs";
import { CloudStandIn } from "./lib/cloud_standin.mjs";
import { seedPublishedProduct } from "./lib/state_db.mjs";
import { byTestId } from "./lib/test_ids.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const texts = JSON.parse(readFileSync(path.join(here, "../../resources/i18n/en.json"), "utf8")).domain;

let cloud;
let app;
const page = () => app.page;
const { textOf, shown, waitForText } = byTestId(page);

const service = async (method, endpoint, body) => {
  const answer = await fetch(cloud.baseUrl + endpoint, {
    method,
    headers: { "content-type": "application/json", "x-api-key": "tok-e2e" },
    body: body && JSON.stringify(body),
  });
  assert.equal(answer.status, 200, await answer.text());
};

const recordRows = () =>
  page().$$eval("[data-testid=domain-record]", (rows) =>
    rows.map((row) =>
      ["type", "name", "value"].map((part) => row.querySelector(`[data-testid=domain-record-${part}]`).textContent),
    ),
  );

const phase = () => page().$eval("[data-testid=domain-dialog]", (dialog) => dialog.dataset.phase);
const waitForPhase = (wanted) =>
  page().waitForFunction(
    (name) => document.querySelector("[data-testid=domain-dialog]")?.dataset.phase === name,
    { timeout: 15000 },
    wanted,
  );
const closeDialog = async () => {
  await page().click("[role=dialog] .modal__close");
  await page().waitForSelector("[data-testid=domain-dialog]", { hidden: true, timeout: 15000 });
};

before(async () => {
  cloud = await CloudStandIn.start();
  await service("GET", "/account?ship=kafe");
  await service("POST", "/api/deploy", {
    clientId: "kafe",
    idea: "Kafe menü sitesi",
    slug: "kafe",
    files: [{ path: "index.html", contentBase64: Buffer.from("<h1>Kafe</h1>").toString("base64") }],
  });
  app = await LumraApp.launch({
    env: { LUMRA_CLOUD_BASE_URL: cloud.baseUrl, LUMRA_TEST_DOMAIN_POLL_MS: "300" },
    prepare: (home) => {
      seedPublishedProduct(home);
      return {};
    },
  });
  await waitFor(
    async () => (await app.invoke("store.snapshot", { name: "session" })).mode === "lumra" || undefined,
    "the signed-in session",
  );
  await app.invoke("preferences.setLocale", { locale: "en" });
  await app.invoke("pipeline.openSavedProduct", { id: "kafe" });
});
after(async () => {
  await app?.dispose();
  await cloud?.stop();
});

test("a domain connects from the grow tab, survives closing and goes live", async () => {
  await page().click("[role=tab][data-tab=grow]");
  await waitForText("domain-cta", texts.cta);
  await page().click("[data-testid=domain-cta]");
  await waitForPhase("idle");
  assert.equal(await page().$eval("[data-testid=domain-input]", (input) => input.placeholder), texts.domainPlaceholder);

  await page().type("[data-testid=domain-input]", " App.Example.COM ");
  await page().click("[data-testid=domain-connect]");
  await waitForPhase("pending");
  assert.equal(await textOf("domain-pending"), texts.statusPending);
  assert.equal(await page().$eval("[data-testid=domain-input]", (input) => input.value), "app.example.com");
  const records = [
    ["CNAME", "app.example.com", `cname.${cloud.hostingDomain}`],
    ["TXT", "_lumra-challenge.app.example.com", "lumra-verify-app.example.com"],
  ];
  assert.deepEqual(await recordRows(), records);
  const sent = (await cloud.requests()).filter(
    (request) => request.method === "POST" && request.path === "/api/backend/custom-domain",
  );
  assert.deepEqual(JSON.parse(sent[0].body), { clientId: "kafe", domain: "app.example.com" });

  const copyValue = "[data-testid=domain-record]:nth-child(2) [data-testid=domain-copy-value]";
  assert.equal(await page().$eval(copyValue, (button) => button.textContent), texts.copyValue);
  const buttonSays = (wanted) =>
    page().waitForFunction(
      (css, text) => document.querySelector(css)?.textContent === text,
      { timeout: 15000 },
      copyValue,
      wanted,
    );
  await page().click(copyValue);
  await buttonSays(texts.copied);
  // Only the button pressed says so, and only for a moment.
  assert.equal(await page().$eval("[data-testid=domain-copy-name]", (button) => button.textContent), texts.copyName);
  await buttonSays(texts.copyValue);

  await closeDialog();
  await page().click("[data-testid=domain-cta]");
  await waitForPhase("pending");
  assert.deepEqual(await recordRows(), records);

  // Polling goes on while the dialog stays open.
  await cloud.settleDomain("kafe", "active", 2);
  await waitForPhase("active");
  assert.equal(await textOf("domain-active").then((text) => text.includes(texts.statusActive)), true);
  assert.equal(await textOf("domain-live-address"), "https://app.example.com");
  assert.equal(await shown("domain-records"), false);
  await closeDialog();
});

test("connecting my own domain from the address-change question opens the dialog", async () => {
  await page().click("[role=tab][data-tab=product]");
  await page().type("[data-testid=change-input]", "update the app url");
  await page().click("[data-testid=change-apply]");
  await page().waitForSelector("[data-testid=address-warning-domain]", { timeout: 15000 });
  await page().click("[data-testid=address-warning-domain]");
  await waitForPhase("active");
  assert.equal(await shown("address-warning"), false);
  assert.equal(await phase(), "active");
  await closeDialog();
});
