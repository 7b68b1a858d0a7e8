// How the window answers while a build streams thousands of log lines a
// second: the real executable runs a build whose agent (fake-claude.mjs)
// prints LINES_PER_SECOND lines a second, and the page measures, through the
// browser protocol, its longest main-thread stall (the largest gap between
// animation frames, and the longest task the browser reports).
//
// Usage: node tests/benchmarks/view/view_responsiveness.mjs
//   (LUMRA_EXECUTABLE: the executable, default build/release/lumra)
import { mkdirSync, symlinkSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { setTimeout as sleep } from "node:timers/promises";

const here = path.dirname(fileURLToPath(import.meta.url));
process.env.LUMRA_EXECUTABLE ??= path.resolve(here, "../../../build/release/lumra");
const { LumraApp } = await import("../../e2e/lib/app.mjs");

const rate = process.env.LINES_PER_SECOND ?? "5000";
const seconds = process.env.SECONDS_OF_OUTPUT ?? "10";
const app = await LumraApp.launch({
  prepare: (home) => {
    const bin = path.join(home, "bin");
    mkdirSync(bin);
    symlinkSync(path.join(here, "fake-claude.mjs"), path.join(bin, "claude"));
    return { PATH: `${bin}:${process.env.PATH}`, LINES_PER_SECOND: rate, SECONDS_OF_OUTPUT: seconds };
  },
});
const status = async () => (await app.invoke("store.snapshot", { name: "pipeline" })).status;
try {
  await app.invoke("aup.accept", {});
  await app.invoke("pipeline.setIdea", { idea: "Bir sayaç sayfası" });
  await app.invoke("pipeline.startSpec", { skipSimilar: true });
  while ((await status()) !== "review-spec") await sleep(100);
  await app.page.evaluate(() => {
    window.__stall = { maxFrameGap: 0, longestTask: 0, frames: 0 };
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries())
        window.__stall.longestTask = Math.max(window.__stall.longestTask, entry.duration);
    }).observe({ type: "longtask", buffered: false });
    let last = performance.now();
    const frame = (now) => {
      window.__stall.maxFrameGap = Math.max(window.__stall.maxFrameGap, now - last);
      window.__stall.frames++;
      last = now;
      if (!window.__stallStop) requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  });
  await app.invoke("pipeline.confirmBuild", { remote: false });
  const started = Date.now();
  const timeline = [];
  for (let now = await status(); ; now = await status()) {
    if (timeline.at(-1)?.status !== now) timeline.push({ status: now, at: (Date.now() - started) / 1000 });
    if (["done", "error"].includes(now)) break;
    await sleep(200);
  }
  const stall = await app.page.evaluate(() => {
    window.__stallStop = true;
    return window.__stall;
  });
  const seenSeconds = (Date.now() - started) / 1000;
  console.log(`lines a second: ${rate} for ${seconds} s; build ended "${await status()}" after ${seenSeconds.toFixed(1)} s`);
  console.log(`longest gap between frames: ${stall.maxFrameGap.toFixed(0)} ms over ${stall.frames} frames`);
  console.log(`longest main-thread task: ${stall.longestTask.toFixed(0)} ms`);
  console.log(`statuses: ${timeline.map((step) => `${step.status} at ${step.at.toFixed(1)} s`).join(", ")}`);
} finally {
  await app.dispose();
}
