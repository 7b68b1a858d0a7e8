// A product that keeps data, built and then changed in plain words, with the
// real executable, the real agent CLI, the scripted model API reached through
// the cloud stand-in (the account's managed AI), and the stand-in's backends
// on a real PostgreSQL: the build sets up the backend and its schema, a change
// typed in the change box brings only its new migration, and a note sent
// from the phone is applied once.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { waitFor } from "./lib/app.mjs";
import { CloudStandIn } from "./lib/cloud_standin.mjs";
import { ModelApiFake } from "./lib/model_api.mjs";
import { launchAtIdeaScreen, pipelineState, waitForStatus } from "./lib/pipeline.mjs";

const migrateBodies = async (cloud) =>
  (await cloud.requests()).filter((r) => r.path === "/api/backend/migrate").map((r) => JSON.parse(r.body));

async function record(app, id) {
  const { projects } = await app.invoke("store.snapshot", { name: "projects" });
  return projects.find((project) => project.id === id);
}

// Every change run the model API saw, by the request it carried.
const changeRuns = async (cloud, marker) =>
  (await cloud.requests()).filter((r) => r.path.startsWith("/api/v1/messages") && r.body.includes(marker)).length;

describe("a product with a backend, built and changed", () => {
  let fake;
  let cloud;
  let app;
  before(async () => {
    fake = await ModelApiFake.start();
    cloud = await CloudStandIn.start({ modelApi: fake.baseUrl });
  });
  after(async () => {
    await app?.dispose();
    await cloud?.stop();
    await fake?.stop();
  });

  test("built with its schema, changed from the change box, and changed once from the phone", async () => {
    const { ANTHROPIC_BASE_URL, ANTHROPIC_API_KEY, ...tools } = fake.agentEnv();
    app = await launchAtIdeaScreen(
      { agentEnv: () => tools },
      {
        env: { LUMRA_CLOUD_BASE_URL: cloud.baseUrl },
        prepare: (home) => {
          const folder = path.join(home, ".local/share/studio.daxo.lumra");
          mkdirSync(folder, { recursive: true, mode: 0o700 });
          writeFileSync(path.join(folder, "lumra.token"), "tok-e2e\n", { mode: 0o600 });
          return {};
        },
      },
    );
    await waitFor(async () => {
      const session = await app.invoke("store.snapshot", { name: "session" });
      return session.mode === "lumra" && session.managedAi ? session : undefined;
    }, "the signed-in session with managed AI");

    // The idea, typed on the idea screen, becomes a product with a backend.
    await app.page.click("[data-testid=idea-input]");
    await app.page.keyboard.type("Ekibim için bir not defteri FAKE_PRODUCT_BACKEND");
    await app.page.keyboard.down("Control");
    await app.page.keyboard.press("Enter");
    await app.page.keyboard.up("Control");
    const review = await waitForStatus(app, ["review-spec", "error"]);
    assert.equal(review.status, "review-spec", review.error);
    await app.page.click("[data-testid=confirm-build]");
    const built = await waitForStatus(app, ["done", "error"], new Set(), 240000);
    assert.equal(built.status, "done", built.error);
    const id = built.currentProjectId;
    const first = await record(app, id);
    assert.equal(first.hasBackend, true);
    assert.deepEqual(first.appliedMigrations, ["0001_init.sql"]);
    const secured = await cloud.query(
      id,
      "select relname, relrowsecurity from pg_class c join pg_namespace n on n.oid = c.relnamespace " +
        "where n.nspname = 'public' and c.relkind = 'r' order by relname",
    );
    assert.ok(secured.length > 0);
    assert.ok(secured.every((table) => table.relrowsecurity === true), JSON.stringify(secured));
    await waitFor(
      async () => (await cloud.requests()).some((r) => r.path === "/api/backend/heartbeat"),
      "the backend's heartbeat",
    );
    // Every agent run went through the service: the account pays for it.
    assert.ok((await changeRuns(cloud, "FAKE_PRODUCT_BACKEND")) > 0);

    // A change typed in the change box brings only its new migration.
    await app.page.waitForSelector("[data-testid=change-input]");
    await app.page.type("[data-testid=change-input]", "Etiketler ekle FAKE_CHANGE_TABLE");
    await app.page.keyboard.press("Enter");
    const seen = new Set();
    await waitForStatus(app, ["building", "error"], seen);
    const changed = await waitForStatus(app, ["done", "error"], seen, 240000);
    assert.equal(changed.status, "done", changed.error);
    assert.equal(changed.testStatus, "pass");
    const migrations = await migrateBodies(cloud);
    assert.equal(migrations.length, 2);
    assert.match(migrations[1].sql, /create table/i);
    assert.doesNotMatch(migrations[1].sql, /notes/i, "only the new migration is sent");
    const second = await record(app, id);
    assert.equal(second.appliedMigrations.length, 2);
    assert.match(second.appliedMigrations[1], /^0002_.*\.sql$/);
    assert.equal(second.deployStale, true);
    assert.ok(second.specUpdatedAt >= first.specUpdatedAt);
    await app.page.waitForSelector("[data-testid=product-screen]");

    // A note sent from the phone is applied once, though the next polls may
    // see it again before it is marked handled.
    const noteId = await cloud.queueNote(id, "command", "Başlığı büyüt FAKE_CHANGE_EDIT");
    await waitForStatus(app, ["building"], new Set(), 60000);
    const afterNote = await waitForStatus(app, ["done", "error"], new Set(), 240000);
    assert.equal(afterNote.status, "done", afterNote.error);
    const requests = await cloud.requests();
    const handled = requests.filter((r) => r.method === "PATCH" && r.path === "/api/messages");
    assert.deepEqual(handled.map((r) => r.query.id), [noteId]);
    const replies = requests.filter((r) => r.method === "POST" && r.path === "/api/messages");
    assert.deepEqual(replies.map((r) => JSON.parse(r.body).text), ["sys:command"]);
    assert.equal((await pipelineState(app)).status, "done");
  });
});
