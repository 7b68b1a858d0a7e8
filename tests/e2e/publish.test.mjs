// Publishing through the real executable, real npm and the cloud stand-in's
// hosting: a recorded product opens with an address suggested from its
// page's title, the typed address is filtered and checked, the fee page
// comes first, "I paid — publish" puts it live, a real chromium loads it
// over HTTPS with an asset from a subfolder, a late verification shows the
// data-path note, and a critical review holds a publish at the gate until
// "Publish anyway", which is recorded.
import { after, afterEach, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { chmodSync, existsSync, mkdirSync, readFileSync, readdirSync, statSync, writeFileSync } from "node:fs";
import path from "node:path";
import { LumraApp, waitFor } from "./lib/app.mjs";
import { launchChromium } from "./lib/chromium.mjs";
import { CloudStandIn } from "./lib/cloud_standin.mjs";
import { pipelineState } from "./lib/pipeline.mjs";
import { seedState } from "./lib/state_db.mjs";

const buildScript = `const fs = require("fs");
fs.mkdirSync("dist/assets", { recursive: true });
fs.writeFileSync("dist/index.html", '<!doctype html><title>My Shop — Fresh bread</title><img src="assets/logo.svg"><p id="hello">Hello</p>');
fs.writeFileSync("dist/assets/logo.svg", '<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"/>');
`;

// A finished product in the list, with a plain-node build and a server
// function that reads a key; and an opener that records what it opens.
function prepareHome(home, review) {
  const product = path.join(home, "LumraProjects", "my-shop");
  mkdirSync(path.join(product, "supabase", "functions", "ask"), { recursive: true });
  writeFileSync(path.join(product, "package.json"), JSON.stringify({ scripts: { build: "node build.js" } }));
  writeFileSync(path.join(product, "build.js"), buildScript);
  // What the first build's checks left behind: the built page.
  mkdirSync(path.join(product, "dist"), { recursive: true });
  writeFileSync(path.join(product, "dist", "index.html"), "<!doctype html><title>My Shop — Fresh bread</title>");
  writeFileSync(
    path.join(product, "supabase", "functions", "ask", "index.ts"),
    'const key = Deno.env.get("OPENAI_API_KEY");\nDeno.serve(() => new Response(key ? "ok" : "no key"));\n',
  );
  seedState(home, {
    "lumra.aup": { acceptedVersion: "2026-06-04" },
    "lumra.projects": {
      projects: [
        {
          id: "shop-1",
          idea: "A page for my bakery",
          projectDir: product,
          createdAt: Date.UTC(2026, 10, 2),
          hasBackend: true,
          hasPayments: true,
          isAdmin: true,
          testStatus: "pass",
          ...review,
        },
      ],
    },
  });
  const folder = path.join(home, ".local/share/studio.daxo.lumra");
  mkdirSync(folder, { recursive: true, mode: 0o700 });
  writeFileSync(path.join(folder, "lumra.token"), "tok-e2e\n", { mode: 0o600 });
  const bin = path.join(home, "fake-bin");
  mkdirSync(bin, { recursive: true });
  writeFileSync(path.join(bin, "xdg-open"), `#!/bin/sh\nprintf '%s\\n' "$1" >> "${home}/opened.txt"\n`);
  chmodSync(path.join(bin, "xdg-open"), 0o755);
  return { PATH: `${bin}:${process.env.PATH}` };
}

const opened = (app) => {
  const file = path.join(app.home, "opened.txt");
  return existsSync(file) ? readFileSync(file, "utf8").trim().split("\n") : [];
};

// Every file below `folder` whose bytes contain `text`.
function filesContaining(folder, text) {
  const found = [];
  for (const name of readdirSync(folder)) {
    const file = path.join(folder, name);
    const stat = statSync(file, { throwIfNoEntry: false });
    if (stat?.isDirectory()) found.push(...filesContaining(file, text));
    else if (stat?.isFile() && readFileSync(file).includes(text)) found.push(file);
  }
  return found;
}

// The command lines of every running process that contain `text`.
function commandLinesContaining(text) {
  const found = [];
  for (const pid of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      const line = readFileSync(`/proc/${pid}/cmdline`);
      if (line.includes(text)) found.push(pid);
    } catch {
      // The process ended meanwhile.
    }
  }
  return found;
}

async function block(app, mode) {
  return waitFor(async () => {
    const state = await pipelineState(app);
    return state.publishBlock?.mode === mode && state.deployStatus !== "building" && state.deployStatus !== "uploading"
      ? state
      : undefined;
  }, `the publish block in mode ${mode}`, 120000);
}

describe("publishing a product", () => {
  let cloud;
  let app;
  let browser;
  before(async () => {
    cloud = await CloudStandIn.start({ hostingDomain: "localhost" });
  });
  afterEach(async () => {
    await browser?.close();
    browser = undefined;
    await app?.dispose();
    app = undefined;
  });
  after(async () => cloud?.stop());

  test("from a suggested address through the fee to a live page with its data-path note", async () => {
    app = await LumraApp.launch({
      env: { LUMRA_CLOUD_BASE_URL: cloud.baseUrl, LUMRA_HOSTING_DOMAIN: cloud.hostingDomain },
      prepare: (home) => prepareHome(home, { reviewVerdict: "clean", reviewSummary: "Temiz." }),
    });
    await waitFor(async () => (await app.invoke("store.snapshot", { name: "session" })).mode === "lumra" || undefined,
      "the signed-in session");
    // The suggestion reads the built page's title.
    await app.invoke("pipeline.openSavedProduct", { id: "shop-1" });
    const first = await block(app, "first");
    assert.equal(first.publishBlock.suggestion, "my-shop");
    assert.equal(first.publishBlock.hostingDomain, "localhost");

    const input = await app.page.waitForSelector("[data-testid=publish-slug]");
    await input.click({ clickCount: 3 });
    await app.page.keyboard.press("Backspace");
    await app.page.keyboard.type("My Shop!");
    await waitFor(async () => (await input.evaluate((node) => node.value)) === "myshop" || undefined, "the filtered address");
    await waitFor(
      async () => (await app.page.$eval("[data-testid=publish-slug-status]", (node) => node.textContent)).includes("✓") || undefined,
      "the address reported available",
    );
    await app.page.click("[data-testid=publish-start]");

    // The fee comes first; the opened page is the fee page for this product.
    await block(app, "shipRequired");
    await app.page.click("[data-testid=publish-go-live]");
    await waitFor(async () => opened(app).find((url) => url.includes("/account?ship=shop-1")), "the fee page");
    await fetch(`${cloud.baseUrl}/account?ship=shop-1`);

    await cloud.reportNextPublish("shop-1", { warnings: [], verify: ["data_path_broken"], verifyDelayMs: 1500 });
    await app.page.click("[data-testid=publish-paid-retry]");
    const live = await block(app, "live");
    const url = `https://myshop.localhost:${cloud.httpsPort}/`;
    assert.equal(live.publishBlock.liveUrl, url);
    const { projects } = await app.invoke("store.snapshot", { name: "projects" });
    assert.equal(projects[0].deployUrl, url);
    // The server function was deployed with the key it reads.
    const functions = await cloud.functions("shop-1");
    assert.deepEqual(functions.map((f) => f.slug), ["ask"]);
    // The late verification shows the data-path note.
    await waitFor(async () => (await pipelineState(app)).publishBlock?.warning === "dataPath" || undefined,
      "the data-path note");
    await app.page.waitForSelector("[data-testid=publish-warning]");

    // A real browser loads the live page and its asset from a subfolder.
    browser = await launchChromium("published", ["--ignore-certificate-errors"]);
    const page = await browser.newPage();
    await page.goto(url);
    assert.equal(await page.$eval("#hello", (node) => node.textContent), "Hello");
    assert.equal(await page.$eval("img", (img) => img.complete && img.naturalWidth), 4);

    // The key the server function reads, entered from the grow tab.
    const key = "sk-live-key-7f1e";
    const stripeSecret = "sk_test_stripe_91ab";
    const webhookSecret = "whsec_webhook_55cd";
    await app.invoke("pipeline.selectProductTab", { tab: "grow" });
    const keysCta = await app.page.waitForSelector("[data-testid=service-keys-cta]");
    assert.match(await keysCta.evaluate((node) => node.textContent), /\(1\)/);
    await keysCta.click();
    const keyInput = await app.page.waitForSelector("[data-testid=service-key-OPENAI_API_KEY]");
    assert.equal(await keyInput.evaluate((node) => node.type), "password");
    await keyInput.type(key);
    await app.page.click("[data-testid=service-keys-save]");
    await app.page.waitForSelector("[data-testid=service-key-saved]");
    assert.deepEqual(await cloud.secrets("shop-1"), { OPENAI_API_KEY: key });
    await app.page.click(".modal__close");

    // Payments in euros, monthly, for 9,99.
    await app.page.click("[data-testid=payments-cta]");
    await app.page.waitForSelector("[data-testid=payments-dialog]");
    await app.page.type("[data-testid=payments-stripe-secret]", stripeSecret);
    await app.page.type("[data-testid=payments-webhook-secret]", webhookSecret);
    const amount = await app.page.$("[data-testid=payments-amount]");
    await amount.click({ clickCount: 3 });
    await app.page.keyboard.press("Backspace");
    await amount.type("9,99");
    await app.page.select("[data-testid=payments-currency]", "eur");
    await app.page.select("[data-testid=payments-interval]", "month");
    await app.page.click("[data-testid=payments-enable]");
    await app.page.waitForSelector("[data-testid=payments-success]");
    const payments = await cloud.payments("shop-1");
    assert.equal(payments.amountCents, 999);
    assert.equal(payments.currency, "eur");
    assert.equal(payments.interval, "month");
    await app.page.click(".modal__close");

    // The admin panel opens the service's sign-in link for the live product.
    await app.invoke("pipeline.selectProductTab", { tab: "status" });
    await app.page.click("[data-testid=admin-open]");
    await waitFor(async () => opened(app).find((link) => link.startsWith(`${cloud.baseUrl}/admin-login`)), "the admin link");

    // The typed secrets reached the service and nothing else.
    for (const secret of [key, stripeSecret, webhookSecret]) {
      assert.ok(!app.stderr.includes(secret), "the program's output");
      assert.deepEqual(filesContaining(path.join(app.home, ".local"), secret), []);
      assert.deepEqual(filesContaining(path.join(app.home, "LumraProjects"), secret), []);
      assert.deepEqual(commandLinesContaining(secret), []);
    }
  });

  test("a critical review holds the publish until Publish anyway, which is recorded", async () => {
    app = await LumraApp.launch({
      env: { LUMRA_CLOUD_BASE_URL: cloud.baseUrl, LUMRA_HOSTING_DOMAIN: cloud.hostingDomain },
      prepare: (home) =>
        prepareHome(home, {
          reviewVerdict: "issues",
          reviewSeverity: "critical",
          reviewSummary: "The secret key is in the page.",
        }),
    });
    await waitFor(async () => (await app.invoke("store.snapshot", { name: "session" })).mode === "lumra" || undefined,
      "the signed-in session");
    await app.invoke("pipeline.openSavedProduct", { id: "shop-1" });
    await block(app, "first");
    await fetch(`${cloud.baseUrl}/account?ship=shop-1`);
    const input = await app.page.waitForSelector("[data-testid=publish-slug]");
    await input.click({ clickCount: 3 });
    await app.page.keyboard.press("Backspace");
    await app.page.keyboard.type("gated-shop");
    await app.page.click("[data-testid=publish-start]");
    await app.page.waitForSelector("[data-testid=publish-gate]");
    assert.match(await app.page.$eval("[data-testid=publish-gate]", (node) => node.textContent),
      /The secret key is in the page\./);
    assert.equal((await pipelineState(app)).deployStatus, "idle");

    await app.page.click("[data-testid=publish-gate-force]");
    await block(app, "live");
    const { projects } = await app.invoke("store.snapshot", { name: "projects" });
    assert.equal(projects[0].shipGateOverride, "security");
  });
});
