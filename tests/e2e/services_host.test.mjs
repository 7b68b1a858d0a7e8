// The service keys, payments and admin panel commands of the real
// executable, on a registered product with a backend whose function reads two
// keys, against the cloud stand-in: what the summary offers, keys saved into
// the product's backend and its record, the payment settings as sent, and the
// admin link opened through the desktop's opener.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { LumraApp, waitFor } from "./lib/app.mjs";
import { CloudStandIn } from "./lib/cloud_standin.mjs";
import { fakeOpener } from "./lib/fake_opener.mjs";
import { dataFolder, seedState } from "./lib/state_db.mjs";

const fn = `import { serve } from "https://deno.land/std/http/server.ts";
// Deno.env.get("COMMENTED_KEY")
serve(() =>
  new Response(Deno.env.get("OPENAI_API_KEY") + Deno.env.get( 'RESEND_API_KEY' ) + Deno.env.get("SUPABASE_URL")),
);
`;

describe("the product's services through the host", () => {
  let cloud;
  let app;
  let home;
  const summary = () => app.invoke("services.summary", {});
  const record = async () =>
    (await app.invoke("store.snapshot", { name: "projects" })).projects.find((p) => p.id === "kafe");

  before(async () => {
    cloud = await CloudStandIn.start();
    app = await LumraApp.launch({
      env: { LUMRA_CLOUD_BASE_URL: cloud.baseUrl },
      prepare: (folder) => {
        home = folder;
        const product = path.join(home, "LumraProjects", "kafe");
        mkdirSync(path.join(product, "supabase/functions/ai"), { recursive: true });
        writeFileSync(path.join(product, "supabase/functions/ai/index.ts"), fn);
        seedState(home, {
          "lumra.aup": { acceptedVersion: "2026-06-04" },
          "lumra.projects": {
            projects: [
              {
                id: "kafe",
                idea: "Kafe menü sitesi",
                projectDir: product,
                createdAt: Date.UTC(2026, 9, 14),
                hasBackend: true,
                hasPayments: true,
                isAdmin: true,
              },
              {
                id: "menu",
                idea: "Menü sitesi",
                projectDir: path.join(home, "LumraProjects", "menu"),
                createdAt: Date.UTC(2026, 9, 15),
                isAdmin: true,
                deployUrl: "https://menu.localhost/",
              },
            ],
          },
        });
        writeFileSync(path.join(dataFolder(home), "lumra.token"), "tok-e2e\n", { mode: 0o600 });
        return fakeOpener(home);
      },
    });
    await waitFor(async () => {
      const session = await app.invoke("store.snapshot", { name: "session" });
      return session.mode === "lumra" ? session : undefined;
    }, "the signed-in session");
    await app.invoke("pipeline.openSavedProduct", { id: "kafe" });
    await waitFor(async () => ((await summary()).requiredKeys.length === 2 ? true : undefined), "the scanned keys");
  });
  after(async () => {
    await app?.dispose();
    await cloud?.stop();
  });

  test("keys are saved into the backend and counted as provided", async () => {
    const before = await summary();
    assert.deepEqual(before.missingKeys, ["OPENAI_API_KEY", "RESEND_API_KEY"]);
    assert.equal(before.paymentBeta, false);
    assert.equal(before.paymentsOffered, true);
    assert.equal(before.webhookUrl, null);
    assert.equal(before.adminOffered, true);

    await assert.rejects(app.invoke("services.saveKeys", { keys: { OTHER_KEY: "x" } }), /OTHER_KEY/);
    const saved = await app.invoke("services.saveKeys", { keys: { RESEND_API_KEY: "", OPENAI_API_KEY: " sk-1 " } });
    assert.deepEqual(saved, { saved: ["OPENAI_API_KEY"], error: null });
    assert.deepEqual(await cloud.secrets("kafe"), { OPENAI_API_KEY: "sk-1" });
    assert.deepEqual((await summary()).missingKeys, ["RESEND_API_KEY"]);
    assert.deepEqual((await record()).providedSecrets, ["OPENAI_API_KEY"]);
    for (const file of ["state.db", "state.db-wal"]) {
      const stored = path.join(dataFolder(home), file);
      if (existsSync(stored)) assert.equal(readFileSync(stored).includes("sk-1"), false, file);
    }
  });

  test("payments are checked, then sent in cents", async () => {
    const form = {
      stripeSecret: "sk_test_1",
      webhookSecret: "whsec_2",
      amount: "9,99",
      currency: "try",
      interval: "year",
    };
    await assert.rejects(app.invoke("services.enablePayments", { ...form, currency: "gbp" }), /usd, eur or try/);
    await assert.rejects(app.invoke("services.enablePayments", { ...form, interval: "week" }), /month or year/);
    assert.deepEqual(await app.invoke("services.enablePayments", { ...form, amount: "0.49" }), {
      ok: false,
      error: null,
      errorKey: "payments.errAmount",
    });
    assert.equal(await cloud.payments("kafe"), null);
    assert.deepEqual(await app.invoke("services.enablePayments", form), { ok: true, error: null, errorKey: null });
    assert.equal((await cloud.payments("kafe")).amountCents, 999);
  });

  test("the admin panel waits for a run or a publish, then opens the live product's link", async () => {
    assert.deepEqual(await app.invoke("services.openAdmin", {}), { outcome: "needRun", error: null });

    // A product published earlier: its record's live address is enough.
    await app.invoke("pipeline.openSavedProduct", { id: "menu" });
    await waitFor(async () => ((await summary()).webhookUrl !== null ? true : undefined), "the live product's summary");
    assert.equal((await summary()).webhookUrl, `${cloud.baseUrl}/api/app/stripe-webhook?slug=menu`);
    const link = `${cloud.baseUrl}/admin-login?clientId=menu&target=live`;
    cloud.answer("POST", "/api/backend/admin-link", 200, { link });
    await cloud.requests(); // the answer is in place once the stand-in has replied
    assert.deepEqual(await app.invoke("services.openAdmin", {}), { outcome: "opened", error: null });
    const asked = (await cloud.requests()).filter((r) => r.path === "/api/backend/admin-link");
    assert.deepEqual(JSON.parse(asked.at(-1).body), { clientId: "menu", target: "live" });
    await waitFor(async () => (existsSync(path.join(home, "opened.txt")) ? true : undefined), "the opened link");
    assert.equal(readFileSync(path.join(home, "opened.txt"), "utf8").trim(), link);
  });
});
