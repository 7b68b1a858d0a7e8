// Driving the build pipeline of a running Lumra through its store and actions.
import { setTimeout as sleep } from "node:timers/promises";
import { LumraApp } from "./app.mjs";

// A Lumra whose agent runs reach `fake`, with the usage policy accepted the
// way the screen does, so the idea screen shows. `options` go to
// LumraApp.launch.
export async function launchAtIdeaScreen(fake, options = {}) {
  const app = await LumraApp.launch({ ...options, env: { ...fake.agentEnv(), ...options.env } });
  await app.invoke("aup.accept", {});
  await app.page.waitForSelector("[data-testid=idea-input]");
  return app;
}

export const pipelineState = (app) => app.invoke("store.snapshot", { name: "pipeline" });

// Waits for one of `statuses`, remembering every status seen on the way.
export async function waitForStatus(app, statuses, seen = new Set(), limitMs = 120000) {
  const end = Date.now() + limitMs;
  while (Date.now() < end) {
    const state = await pipelineState(app);
    seen.add(state.status);
    if (statuses.includes(state.status)) return state;
    await sleep(150);
  }
  throw new Error(`the pipeline never reached ${statuses.join(" or ")}; seen: ${[...seen].join(", ")}`);
}

// From an idea to an approved specification and a build under way; answers
// the pipeline's state once it is building.
export async function startBuild(app, idea) {
  await app.invoke("pipeline.setIdea", { idea });
  await app.invoke("pipeline.startSpec", { skipSimilar: true });
  await waitForStatus(app, ["review-spec"]);
  await app.invoke("pipeline.confirmBuild", { remote: false });
  return waitForStatus(app, ["building"]);
}
