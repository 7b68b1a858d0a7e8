// The cloud stand-in's controls as the end-to-end tests drive them: scripted
// answers before a real provisioning, SQL in a product's backend, phone
// notes, dropping a backend, the live metrics and health with their scripted
// answers, and the model API relay.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { CloudStandIn } from "./lib/cloud_standin.mjs";

const headers = { "x-api-key": "account-token", "content-type": "application/json" };

describe("cloud stand-in", () => {
  let model;
  let modelRequests;
  let cloud;
  before(async () => {
    modelRequests = [];
    model = createServer((request, response) => {
      let body = "";
      request.on("data", (chunk) => (body += chunk));
      request.on("end", () => {
        modelRequests.push({ url: request.url, headers: request.headers, body });
        response.writeHead(200, { "content-type": "text/event-stream" });
        response.end("event: message_stop\ndata: {}\n\n");
      });
    });
    await new Promise((resolve) => model.listen(0, "127.0.0.1", resolve));
    cloud = await CloudStandIn.start({ modelApi: `http://127.0.0.1:${model.address().port}` });
  });
  after(async () => {
    await cloud?.stop();
    model?.close();
  });

  const post = (path, body) =>
    fetch(cloud.baseUrl + path, { method: "POST", headers, body: JSON.stringify(body) });

  test("scripted answers come first, then the backend is real until it is dropped", async () => {
    const provision = { clientId: "product-1", auth: { anonymous: false }, productName: "" };
    cloud.answerFirst("POST", "/api/backend/provision", [{ status: 202 }, { status: 202, body: { status: "creating" } }]);
    assert.equal((await post("/api/backend/provision", provision)).status, 202);
    assert.equal((await post("/api/backend/provision", provision)).status, 202);
    const created = await (await post("/api/backend/provision", provision)).json();
    assert.equal(created.created, true);

    const sql = "create table public.todos (id int);\n-- owners only\nalter table public.todos enable row level security;";
    assert.equal((await post("/api/backend/migrate", { clientId: "product-1", sql })).status, 200);
    assert.deepEqual(await cloud.query("product-1", "select relrowsecurity from pg_class where relname = 'todos'"), [
      { relrowsecurity: true },
    ]);

    await cloud.dropBackend("product-1");
    assert.equal((await post("/api/backend/migrate", { clientId: "product-1", sql: "select 1" })).status, 404);
    await assert.rejects(cloud.dropBackend("product-1"), /drop-backend/);
    assert.equal((await (await post("/api/backend/provision", provision)).json()).created, true);
  });

  test("a queued note is listed for its product with the id it was given", async () => {
    const id = await cloud.queueNote("product-2", "command", "make it blue\nand round");
    const answer = await (await fetch(`${cloud.baseUrl}/api/messages?clientId=product-2`, { headers })).json();
    assert.deepEqual(answer.messages, [{ id, kind: "command", text: "make it blue\nand round" }]);
  });

  test("metrics and health answer as scripted, then from the product's real backend", async () => {
    const get = (path) => fetch(`${cloud.baseUrl}${path}?clientId=product-3`, { headers });
    const provision = { clientId: "product-3", auth: { anonymous: false }, productName: "" };
    assert.equal((await post("/api/backend/provision", provision)).status, 200);
    const sql =
      "create table public.app_error_logs (id uuid primary key default gen_random_uuid(), flow text, " +
      "message text not null, detail text, path text, created_at timestamptz not null default now());\n" +
      "insert into public.app_error_logs (flow, message) select 'checkout', 'card declined' from generate_series(1, 5);";
    assert.equal((await post("/api/backend/migrate", { clientId: "product-3", sql })).status, 200);
    await cloud.reportRevenue("product-3", { currency: "usd", mrr: 120, activeSubscribers: 6, churnRate: 0.05 });
    await assert.rejects(cloud.reportRevenue("no-backend", null), /revenue/);

    cloud.scriptMetrics([{ text: "{not json" }, { status: 500, body: { error: "boom" } }, { body: { errors: "none" } }]);
    cloud.scriptHealth([{ body: { deployed: true, health: "down" } }, { status: 502 }]);
    assert.equal(await (await get("/api/backend/metrics")).text(), "{not json");
    const refused = await get("/api/backend/metrics");
    assert.equal(refused.status, 500);
    assert.deepEqual(await refused.json(), { error: "boom" });
    assert.deepEqual(await (await get("/api/backend/metrics")).json(), { errors: "none" });
    assert.deepEqual(await (await get("/api/backend/health")).json(), { deployed: true, health: "down" });
    assert.equal((await get("/api/backend/health")).status, 502);

    const real = await (await get("/api/backend/metrics")).json();
    assert.equal(real.users, 0);
    assert.deepEqual(real.revenue, { currency: "usd", mrr: 120, activeSubscribers: 6, churnRate: 0.05 });
    assert.deepEqual(real.tables, [{ name: "app_error_logs", count: 5 }]);
    assert.equal(real.errors.length, 1);
    const { lastAt, ...group } = real.errors[0];
    assert.deepEqual(group, { flow: "checkout", message: "card declined", count: 5 });
    assert.ok(Math.abs(Date.parse(lastAt) - Date.now()) < 60_000, lastAt);
    assert.deepEqual(await (await get("/api/backend/health")).json(), { deployed: false, health: "unknown" });
  });

  test("model requests are relayed with their query and without the account token", async () => {
    const answer = await post("/api/v1/messages?beta=true", { stream: true });
    assert.equal(answer.status, 200);
    assert.equal(answer.headers.get("content-type"), "text/event-stream");
    assert.equal(await answer.text(), "event: message_stop\ndata: {}\n\n");
    assert.equal(modelRequests.length, 1);
    assert.equal(modelRequests[0].url, "/v1/messages?beta=true");
    assert.equal(modelRequests[0].body, '{"stream":true}');
    assert.equal(modelRequests[0].headers["x-api-key"], undefined);
  });
});
