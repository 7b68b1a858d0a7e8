// Every process Lumra starts ends with it, proved by process ids: the build
// agent and what it left running (also a process detached into a session of
// its own) on Stop, a one-shot agent run on Stop and on quitting, and the
// agent of a Lumra killed outright, whose build is then continued by exactly
// one agent after the restart. The real executable, the real pinned agent
// CLI and the scripted model API.
import { after, afterEach, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { realpathSync } from "node:fs";
import path from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { LumraApp } from "./lib/app.mjs";
import { ModelApiFake } from "./lib/model_api.mjs";
import { launchAtIdeaScreen, startBuild, waitForStatus } from "./lib/pipeline.mjs";
import { eventually, pidIn, processesIn, running, stillRunningAfter } from "./lib/processes.mjs";

// How soon after a Stop or the end of Lumra its processes must be gone.
const goneWithinMs = 1000;

describe("the processes Lumra starts", () => {
  let fake;
  let app;
  // Every process a test found, ended after it when still running, so that a
  // failing test leaves nothing behind.
  let found = [];
  before(async () => {
    fake = await ModelApiFake.start();
  });
  after(async () => {
    await fake?.stop();
  });
  afterEach(async () => {
    await app?.dispose();
    app = undefined;
    for (const pid of found.filter(running)) process.kill(pid, "SIGKILL");
    found = [];
  });

  const agentIn = async (folder) => {
    const [agent] = await eventually(() => processesIn(folder), `the agent in ${folder}`);
    found.push(agent);
    return agent;
  };
  const pidFrom = async (file) => {
    const pid = await eventually(() => pidIn(file), file);
    found.push(pid);
    return pid;
  };

  test("Stop during a build ends the agent and what it left running, a detached process too", async () => {
    app = await launchAtIdeaScreen(fake);
    const state = await startBuild(app, "Arka planda yardımcı bırakan bir sayfa FAKE_PRODUCT_DETACHED");
    const folder = realpathSync(state.projectDir);
    const agent = await agentIn(folder);
    const background = await pidFrom(path.join(folder, "background-sleep.pid"));
    const detached = await pidFrom(path.join(folder, "detached-sleep.pid"));
    assert.ok([agent, background, detached].every(running));

    await app.invoke("pipeline.cancelBuild", {});
    assert.deepEqual(await stillRunningAfter([agent, background, detached], goneWithinMs), []);
  });

  test("Stop during the review ends the review's agent", async () => {
    app = await launchAtIdeaScreen(fake);
    await startBuild(app, "İncelemesi uzun süren bir sayfa FAKE_PRODUCT_HELDREVIEW");
    const state = await waitForStatus(app, ["reviewing", "error"]);
    assert.equal(state.status, "reviewing", state.error);
    const agent = await agentIn(realpathSync(state.projectDir));

    await app.invoke("pipeline.cancelBuild", {});
    assert.deepEqual(await stillRunningAfter([agent], goneWithinMs), []);
  });

  test("quitting Lumra while the specification is written leaves no agent", async () => {
    app = await launchAtIdeaScreen(fake);
    await app.invoke("pipeline.setIdea", { idea: "Tarifi uzun süren bir sayfa FAKE_PRODUCT_HELDSPEC" });
    await app.invoke("pipeline.startSpec", { skipSimilar: true });
    const state = await waitForStatus(app, ["spec"]);
    const folder = realpathSync(state.projectDir);
    const agent = await agentIn(folder);

    app.process.kill("SIGTERM");
    const exited = await Promise.race([app.exited, sleep(30000).then(() => undefined)]);
    assert.ok(exited, "Lumra did not end within 30 s of SIGTERM");
    assert.deepEqual(await stillRunningAfter([agent], goneWithinMs), []);
    assert.deepEqual(processesIn(folder), []);
  });

  test("a Lumra killed outright takes its agent along, and Continue then runs exactly one agent", async () => {
    app = await launchAtIdeaScreen(fake, { keepHome: true });
    const state = await startBuild(app, "Yarıda kalacak bir sayfa FAKE_PRODUCT_SLOW");
    const folder = realpathSync(state.projectDir);
    const agent = await agentIn(folder);

    app.process.kill("SIGKILL");
    await app.exited;
    assert.deepEqual(await stillRunningAfter([agent], goneWithinMs), []);

    const home = app.home;
    await app.dispose();
    app = await LumraApp.launch({ env: fake.agentEnv(), home });
    await app.page.waitForSelector("[data-testid=interrupted-screen]");
    await app.invoke("pipeline.confirmBuild", { remote: false });
    await waitForStatus(app, ["building"]);
    const continued = await agentIn(folder);
    assert.notEqual(continued, agent);
    // The continued build keeps working; over a few samples, there is never a
    // second agent. (A pass that reaches its turn limit hands over to the
    // next one, so the one agent may be a newer process.)
    for (let sample = 0; sample < 10; sample++) {
      const agents = processesIn(folder);
      assert.ok(agents.length <= 1, `agents at once: ${agents.join(", ")}`);
      assert.ok(!agents.includes(agent), "the killed run's agent came back");
      await sleep(200);
    }
  });
});
