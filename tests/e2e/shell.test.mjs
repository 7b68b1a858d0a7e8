// The executable end to end: window, embedded view, bridge, processes, second launch.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { LumraApp, waitFor } from "./lib/app.mjs";
import { running } from "./lib/processes.mjs";

describe("Lumra window and bridge", () => {
  let app;
  before(async () => {
    app = await LumraApp.launch();
  });
  after(async () => app?.dispose());

  test("the page loads with the title Lumra and reaches the host", async () => {
    assert.equal(await app.page.title(), "Lumra");
    const info = await app.invoke("app.info", {});
    assert.deepEqual(info, { identifier: "studio.daxo.lumra", name: "Lumra", version: "0.8.14" });
    await app.page.waitForFunction(() => document.body.textContent.includes("Başlamadan önce"));
  });

  test("a deep in-app route loads the page", async () => {
    await app.page.goto("lumra-app://main/product/42/settings");
    await app.page.waitForFunction(() => window.__lumra !== undefined);
    await app.page.evaluate(() => window.__lumra.ready);
    assert.equal(await app.page.title(), "Lumra");
    assert.equal(await app.page.$eval("h1", (h) => h.textContent), "Başlamadan önce");
    assert.deepEqual(await app.invoke("app.info", {}).then((i) => i.version), "0.8.14");
  });

  test("exec answers stdout, stderr and code", async () => {
    const result = await app.invoke("exec", { program: "sh", args: ["-c", "printf 'merhaba'; echo hata >&2; exit 3"] });
    assert.deepEqual(result, { stdout: "merhaba", stderr: "hata\n", code: 3 });
  });

  test("exec_streamed delivers the lines in order, then the exit", async () => {
    const events = await app.page.evaluate(
      () =>
        new Promise((resolve, reject) => {
          const seen = [];
          window.__lumra
            .invoke("exec_streamed", {
              program: "sh",
              args: ["-c", "i=0; while [ $i -lt 2000 ]; do echo line$i; i=$((i+1)); done; exit 5"],
              onEvent: (event) => {
                seen.push(event);
                if (event.kind === "exit") resolve(seen);
              },
            })
            .catch(reject);
        }),
    );
    const lines = events.filter((e) => e.kind === "stdout").map((e) => e.line);
    assert.equal(lines.length, 2000);
    lines.forEach((line, i) => assert.equal(line, `line${i}`));
    assert.deepEqual(events.at(-1), { kind: "exit", code: 5 });
    assert.equal(events.filter((e) => e.kind === "exit").length, 1);
  });

  test("malformed calls are refused with a clear error and run nothing", async () => {
    const refusal = (name, args) =>
      app.page.evaluate((n, a) => window.__lumra.invoke(n, a).then(() => "resolved", (e) => e), name, args);
    assert.equal(await refusal("no_such_command", {}), "unknown command 'no_such_command'");
    assert.equal(
      await refusal("exec", { program: "sh", args: "-c touch x" }),
      "invalid arguments for command exec: argument 'args' must be an array of strings",
    );
    assert.equal(
      await refusal("exec", { program: "pwd", args: [], cwd: "/tmp" }),
      "Güvenlik: '/tmp' Lumra proje dizini değil.",
    );
    assert.equal(await refusal("exec", { program: "lumra-no-such-program", args: [] }), "No such file or directory (os error 2)");
  });

  test("a second launch hands over the first link only and exits without a window", async () => {
    await app.page.evaluate(() => {
      window.__links = [];
      window.__lumra.on("deep-link-url", (link) => window.__links.push(link));
    });
    const code = await app.secondLaunch(["--verbose", "lumra://auth?token=abc&state=1", "lumra://second"]);
    assert.equal(code, 0);
    await waitFor(() => app.page.evaluate(() => window.__links.length > 0), "the deep-link event");
    assert.equal(await app.secondLaunch(["lumra:/x", "short"]), 0);
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.deepEqual(await app.page.evaluate(() => window.__links), ["lumra://auth?token=abc&state=1"]);
  });
});

describe("closing the window", () => {
  test("ends a running streamed process and its grandchild", async () => {
    const app = await LumraApp.launch();
    try {
      const { pid, grandchild } = await app.page.evaluate(
        () =>
          new Promise((resolve, reject) => {
            // The first output line can arrive before the call's own answer, so
            // both are awaited before the tree is looked at.
            let pid;
            let grandchild;
            const settle = () => {
              if (pid !== undefined && grandchild !== undefined) resolve({ pid, grandchild });
            };
            window.__lumra
              .invoke("exec_streamed", {
                program: "sh",
                args: ["-c", "sleep 300 & echo $!; wait"],
                onEvent: (event) => {
                  if (event.kind === "stdout") {
                    grandchild = Number(event.line);
                    settle();
                  }
                },
              })
              .then((id) => {
                pid = id;
                settle();
              }, reject);
          }),
      );
      assert.ok(running(pid) && running(grandchild));
      app.page.evaluate(() => window.close()).catch(() => {});
      const exit = await app.exited;
      assert.equal(exit.code, 0);
      await waitFor(async () => !running(pid) && !running(grandchild), "the process tree to end", 5000);
    } finally {
      await app.dispose();
    }
  });
});
