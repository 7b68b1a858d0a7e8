// The system asks Lumra to end (logout, shutdown, `kill`): the window closes
// at once, and a build that had not finished is offered again at the next
// start, whether it was being checked or already waiting to be continued.
import { after, afterEach, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { setTimeout as sleep } from "node:timers/promises";
import { LumraApp } from "./lib/app.mjs";
import { ModelApiFake } from "./lib/model_api.mjs";
import { launchAtIdeaScreen, pipelineState, startBuild, waitForStatus } from "./lib/pipeline.mjs";

// Sends SIGTERM and waits, bounded, for the program to end by itself.
async function terminate(app) {
  app.process.kill("SIGTERM");
  const ended = await Promise.race([app.exited, sleep(20000).then(() => null)]);
  assert.ok(ended, "Lumra did not end within 20 s of SIGTERM");
  return ended;
}

describe("ending the program keeps an unfinished build", () => {
  let fake;
  let app;
  before(async () => {
    fake = await ModelApiFake.start();
  });
  after(async () => {
    await fake?.stop();
  });
  afterEach(async () => {
    await app?.dispose();
    app = undefined;
  });

  test("SIGTERM while the product is tested, and again while it waits to be continued", async () => {
    app = await launchAtIdeaScreen(fake, { keepHome: true });
    await startBuild(app, "Bekleyen testli bir sayfa FAKE_PRODUCT_HANGTEST");
    const testing = await waitForStatus(app, ["testing"]);

    const ended = await terminate(app);
    assert.equal(ended.signal, null, "Lumra ends through its own exit, not the signal's default");
    const home = app.home;

    app = await LumraApp.launch({ env: fake.agentEnv(), home, keepHome: true });
    await app.page.waitForSelector("[data-testid=interrupted-screen]");
    const offered = await pipelineState(app);
    assert.equal(offered.status, "interrupted");
    assert.equal(offered.buildClientId, testing.buildClientId);
    assert.equal(offered.projectDir, testing.projectDir);

    await terminate(app);
    app = await LumraApp.launch({ env: fake.agentEnv(), home });
    await app.page.waitForSelector("[data-testid=interrupted-screen]");
    assert.equal((await pipelineState(app)).buildClientId, testing.buildClientId);
  });
});
