// The data download of the real executable, on a registered product whose
// backend holds a table, against the cloud stand-in: the file written into
// the product folder with the service's bytes and the folder opened, then a
// repeat refused as "just downloaded".
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { LumraApp, waitFor } from "./lib/app.mjs";
import { CloudStandIn } from "./lib/cloud_standin.mjs";
import { fakeOpener } from "./lib/fake_opener.mjs";
import { seedPublishedProduct } from "./lib/state_db.mjs";

let cloud;
let app;
let home;
let product;

const service = async (endpoint, body) => {
  const answer = await fetch(cloud.baseUrl + endpoint, {
    method: "POST",
    headers: { "content-type": "application/json", "x-api-key": "tok-e2e" },
    body: JSON.stringify(body),
  });
  assert.equal(answer.status, 200, await answer.text());
};

before(async () => {
  cloud = await CloudStandIn.start();
  await service("/api/backend/provision", { clientId: "kafe", auth: { anonymous: false } });
  await service("/api/backend/migrate", {
    clientId: "kafe",
    sql: "create table public.orders (id int, item text); insert into public.orders values (1, 'çay');",
  });
  app = await LumraApp.launch({
    env: { LUMRA_CLOUD_BASE_URL: cloud.baseUrl },
    prepare: (folder) => {
      home = folder;
      product = path.join(home, "LumraProjects", "kafe");
      // Kept in its backend, not published.
      seedPublishedProduct(home, { hasBackend: true, deployUrl: undefined });
      return fakeOpener(home);
    },
  });
  await waitFor(async () => {
    const session = await app.invoke("store.snapshot", { name: "session" });
    return session.mode === "lumra" ? session : undefined;
  }, "the signed-in session");
  await app.invoke("pipeline.openSavedProduct", { id: "kafe" });
});
after(async () => {
  await app?.dispose();
  await cloud?.stop();
});

test("the data is saved into the product folder, the folder opened, and a repeat is refused", async () => {
  const saved = await app.invoke("data.download", {});
  assert.equal(saved.textKey, "build.source.dataDownloaded");
  assert.equal(saved.tone, "positive");
  assert.match(saved.file, /^lumra-veri-\d{4}-\d{2}-\d{2}-\d{4}\.json$/);
  assert.deepEqual(readdirSync(product), [saved.file]);
  const data = JSON.parse(readFileSync(path.join(product, saved.file), "utf8"));
  assert.deepEqual(data.tables.orders, [{ id: 1, item: "çay" }]);
  await waitFor(async () => (existsSync(path.join(home, "opened.txt")) ? true : undefined), "the opened folder");
  assert.equal(readFileSync(path.join(home, "opened.txt"), "utf8").trim(), product);

  const again = await app.invoke("data.download", {});
  assert.deepEqual(again, { textKey: "build.source.dataBusy", tone: "muted", error: "data-export-failed-429" });
  assert.deepEqual(readdirSync(product), [saved.file]);
});
