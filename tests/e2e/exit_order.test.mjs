// Closing the window while commands still run: the programs of running calls
// are ended, a flood of streamed output does not hold the exit, and the
// process ends normally.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import path from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { LumraApp, waitFor } from "./lib/app.mjs";
import { running } from "./lib/processes.mjs";

test("closing ends a running exec and a flooding streamed child, and exits with code 0", async () => {
  const app = await LumraApp.launch();
  try {
    const pidFile = path.join(app.home, "exec.pid");
    // Never answered: the window closes while it runs.
    app.page
      .evaluate(
        (file) => window.__lumra.invoke("exec", { program: "sh", args: ["-c", `echo $$ > "${file}"; exec sleep 300`] }),
        pidFile,
      )
      .catch(() => {});
    await waitFor(async () => existsSync(pidFile) && readFileSync(pidFile, "utf8").endsWith("\n"), "the exec's program");
    const execPid = Number(readFileSync(pidFile, "utf8"));

    const floodPid = await app.page.evaluate(() =>
      window.__lumra.invoke("exec_streamed", { program: "yes", args: ["lumra satırı"], onEvent: () => {} }),
    );
    await sleep(300); // the flood fills a batch or two meanwhile
    assert.ok(running(execPid) && running(floodPid));

    app.page.evaluate(() => window.close()).catch(() => {});
    const exit = await Promise.race([app.exited, sleep(15000).then(() => ({ code: "still running" }))]);
    assert.equal(exit.code, 0, app.stderr);
    await waitFor(async () => !running(execPid) && !running(floodPid), "the programs to end", 5000);
  } finally {
    await app.dispose();
  }
});
