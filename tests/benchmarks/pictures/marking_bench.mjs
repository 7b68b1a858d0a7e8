// A 4K screenshot through the picture marking, in the real executable: the
// time from "Pick the image" to the picture drawn in the marking dialog, the
// longest main-thread stall while strokes are drawn over it, the time from
// "Request change" to the marked picture written into the product folder,
// and the peak memory of the program and of its page's renderer. The picture
// is noise in every third row, so it does not compress (about 8 MB).
//
// Usage: node tests/benchmarks/pictures/marking_bench.mjs
//   (LUMRA_EXECUTABLE: the executable, default build/release/lumra)
import { randomBytes, randomFillSync } from "node:crypto";
import { existsSync, mkdirSync, readFileSync, readdirSync, statSync, writeFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { setTimeout as sleep } from "node:timers/promises";

const here = path.dirname(fileURLToPath(import.meta.url));
process.env.LUMRA_EXECUTABLE ??= path.resolve(here, "../../../build/release/lumra");
const { LumraApp } = await import("../../e2e/lib/app.mjs");
const { encodePng } = await import("../../e2e/lib/png.mjs");
const { seedState } = await import("../../e2e/lib/state_db.mjs");

const width = 3840;
const height = 2160;

function screenshot() {
  const noise = randomBytes(width * 3);
  let at = 0;
  const next = () => {
    if (at === noise.length) {
      randomFillSync(noise);
      at = 0;
    }
    return noise[at++];
  };
  return encodePng(width, height, (x, y) => (y % 3 === 0 ? [next(), next(), next()] : [240, 240, 240]), 9);
}

// The kernel's high-water mark of resident memory, in MiB.
const peakMiB = (pid) => {
  const line = readFileSync(`/proc/${pid}/status`, "utf8").match(/VmHWM:\s+(\d+) kB/);
  return line ? Number(line[1]) / 1024 : 0;
};

function descendants(root) {
  const parents = new Map();
  for (const entry of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      parents.set(Number(entry), { parent: Number(fields[1]), name: stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")")) });
    } catch {}
  }
  const found = [];
  const walk = (pid) => {
    for (const [child, info] of parents) {
      if (info.parent !== pid) continue;
      found.push({ pid: child, name: info.name });
      walk(child);
    }
  };
  walk(root);
  return found;
}

let product;
let shot;
const app = await LumraApp.launch({
  prepare: (home) => {
    product = path.join(home, "LumraProjects", "bench-product");
    mkdirSync(product, { recursive: true });
    seedState(home, {
      "lumra.aup": { acceptedVersion: "2026-06-04" },
      "lumra.projects": {
        projects: [{ id: "bench-product", idea: "Kafe menü sitesi", projectDir: product, createdAt: Date.UTC(2026, 9, 14) }],
      },
    });
    shot = path.join(home, "screenshot-4k.png");
    writeFileSync(shot, screenshot());
    return { LUMRA_TEST_PICKED_FILES: `${shot}\n` };
  },
});
try {
  const { page } = app;
  await page.waitForSelector("[data-testid=project-card] .project-card__open");
  await page.click("[data-testid=project-card] .project-card__open");
  await page.waitForSelector("[data-testid=marking-open]");
  await page.evaluate(() => {
    window.__stall = { maxFrameGap: 0, longestTask: 0 };
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) window.__stall.longestTask = Math.max(window.__stall.longestTask, entry.duration);
    }).observe({ type: "longtask", buffered: false });
    let last = performance.now();
    const frame = (now) => {
      window.__stall.maxFrameGap = Math.max(window.__stall.maxFrameGap, now - last);
      last = now;
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  });
  const resetStall = () => page.evaluate(() => (window.__stall = { maxFrameGap: 0, longestTask: 0 }));
  const readStall = () => page.evaluate(() => window.__stall);

  await page.click("[data-testid=marking-open]");
  await page.waitForSelector("[data-testid=marking-pick]");
  await resetStall();
  const pickStarted = performance.now();
  await page.click("[data-testid=marking-pick]");
  await page.waitForFunction((w) => document.querySelector("[data-testid=marking-surface]")?.width === w, { polling: "raf", timeout: 60000 }, width);
  const pickToDrawn = performance.now() - pickStarted;
  const pickStall = await readStall();

  const box = await page.$eval("[data-testid=marking-surface]", (surface) => {
    surface.scrollIntoView({ block: "center" });
    const { left, top, width: w, height: h } = surface.getBoundingClientRect();
    return { left, top, w, h };
  });
  await resetStall();
  const drawStarted = performance.now();
  const moves = 400;
  await page.mouse.move(box.left + box.w * 0.1, box.top + box.h * 0.2);
  await page.mouse.down();
  for (let i = 0; i <= moves; i++) {
    const t = i / moves;
    await page.mouse.move(box.left + box.w * (0.1 + 0.8 * t), box.top + box.h * (0.2 + 0.6 * Math.abs(Math.sin(t * 6))));
  }
  await page.mouse.up();
  const drawTime = performance.now() - drawStarted;
  const drawStall = await readStall();

  await page.type("[data-testid=marking-note-red]", "bench");
  await resetStall();
  const target = path.join(product, "lumra-annotation.png");
  const sendStarted = performance.now();
  await page.click("[data-testid=marking-submit]");
  const end = Date.now() + 120000;
  while (!existsSync(target) && Date.now() < end) await sleep(5);
  const sendToWritten = performance.now() - sendStarted;
  const sendStall = await readStall();
  const written = existsSync(target) ? statSync(target).size : 0;

  const renderers = descendants(app.process.pid).filter((child) => child.name.startsWith("QtWebEngine"));
  const report = {
    picture: `${width}×${height}, ${(statSync(shot).size / 1e6).toFixed(1)} MB`,
    pickToDrawnMs: Math.round(pickToDrawn),
    pickLongestTaskMs: Math.round(pickStall.longestTask),
    drawing: `${moves} moves in ${Math.round(drawTime)} ms`,
    drawLongestFrameGapMs: Math.round(drawStall.maxFrameGap),
    drawLongestTaskMs: Math.round(drawStall.longestTask),
    sendToWrittenMs: Math.round(sendToWritten),
    sendLongestTaskMs: Math.round(sendStall.longestTask),
    writtenMB: (written / 1e6).toFixed(1),
    peakMiB: {
      program: Math.round(peakMiB(app.process.pid)),
      renderers: renderers.map((child) => Math.round(peakMiB(child.pid))),
    },
  };
  console.log(JSON.stringify(report, null, 2));
} finally {
  await app.dispose();
}
