// Text that is not UTF-8 on its way through the real window: damaged
// credential files, a product file with broken bytes that a store shows, and
// a lone surrogate from the page. Each ends as an error answer or a lossy
// value, and the window keeps answering.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { LumraApp, waitFor } from "./lib/app.mjs";
import { dataFolder, seedState } from "./lib/state_db.mjs";

const broken = (before, after) => Buffer.concat([Buffer.from(before), Buffer.from([0xff, 0xfe]), Buffer.from(after)]);

describe("damaged text at the bridge", () => {
  let app;
  before(async () => {
    app = await LumraApp.launch({
      prepare: (home) => {
        const product = path.join(home, "LumraProjects", "bozuk");
        mkdirSync(product, { recursive: true });
        writeFileSync(path.join(product, "LUMRA-SPEC.md"), broken("# Menü\n\n- Fiyat ", " listesi\n"));
        seedState(home, {
          "lumra.aup": { acceptedVersion: "2026-06-04" },
          "lumra.projects": {
            projects: [{ id: "bozuk", idea: "Kafe menüsü", projectDir: product, createdAt: Date.UTC(2026, 9, 14) }],
          },
        });
        writeFileSync(path.join(dataFolder(home), "lumra.token"), broken("tok-", "\n"), { mode: 0o600 });
        writeFileSync(path.join(dataFolder(home), "anthropic.key"), broken("sk-ant-", ""), { mode: 0o600 });
        return {};
      },
    });
  });
  after(async () => app?.dispose());

  const stillAnswering = async () => {
    assert.equal((await app.invoke("app.info", {})).identifier, "studio.daxo.lumra");
    assert.equal(app.process.exitCode, null, app.stderr);
  };

  test("damaged credential files count as stored and load into the session", async () => {
    assert.deepEqual(await app.invoke("lumra_token_status", {}), { stored: true });
    assert.deepEqual(await app.invoke("anthropic_key_status", {}), { stored: true });
    const session = await waitFor(async () => {
      const state = await app.invoke("store.snapshot", { name: "session" });
      return state.authHydrated && state;
    }, "the hydrated session");
    assert.equal(session.hasLumraToken, true);
    assert.equal(session.hasAnthropicKey, true);
    await stillAnswering();
  });

  test("a store holding broken bytes reaches the view with replacement characters", async () => {
    await app.page.evaluate(() => {
      window.__pipelineEvents = [];
      window.__lumra.on("store", (event) => event.name === "pipeline" && window.__pipelineEvents.push(event.state));
    });
    await app.invoke("pipeline.openSavedProduct", { id: "bozuk" });
    const expected = "# Menü\n\n- Fiyat \uFFFD\uFFFD listesi";
    const snapshot = await waitFor(async () => {
      const state = await app.invoke("store.snapshot", { name: "pipeline" });
      return state.spec === expected && state;
    }, "the product's specification");
    assert.equal(snapshot.currentProjectId, "bozuk");
    await waitFor(
      () => app.page.evaluate((spec) => window.__pipelineEvents.some((state) => state.spec === spec), expected),
      "the pipeline's store event",
    );
    await stillAnswering();
  });

  test("a lone surrogate in an argument is refused with an error naming the command", async () => {
    const refused = await app.page.evaluate(() =>
      window.__lumra.invoke("pipeline.setIdea", { idea: `a${String.fromCharCode(0xd800)}b` }).then(
        () => "answered",
        (error) => error,
      ),
    );
    assert.equal(refused, "invalid arguments for command pipeline.setIdea: not valid JSON");
    await stillAnswering();
  });
});
