// A virtual X display for the whole test process, unless one is already set.
import { spawn } from "node:child_process";
import { existsSync } from "node:fs";
import { setTimeout as sleep } from "node:timers/promises";

let started = null;

export async function ensureDisplay() {
  if (process.env.DISPLAY) return process.env.DISPLAY;
  if (started) return started.display;
  for (let number = 90 + Math.floor(Math.random() * 400); ; number++) {
    if (existsSync(`/tmp/.X11-unix/X${number}`) || existsSync(`/tmp/.X${number}-lock`)) continue;
    const display = `:${number}`;
    const server = spawn("Xvfb", [display, "-screen", "0", "1400x1000x24", "-nolisten", "tcp"], { stdio: "ignore" });
    for (let i = 0; i < 100 && !existsSync(`/tmp/.X11-unix/X${number}`); i++) await sleep(50);
    if (server.exitCode !== null) continue;
    // The display must not keep the test process alive once the tests are done.
    server.unref();
    started = { display, server };
    process.env.DISPLAY = display;
    process.on("exit", () => server.kill());
    return display;
  }
}
