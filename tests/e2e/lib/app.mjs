// Starts the real Lumra executable with a fresh home folder and drives its
// page over the remote-debugging protocol, through the same bridge the view uses.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { setTimeout as sleep } from "node:timers/promises";
import puppeteer from "puppeteer-core";
import { ensureDisplay } from "./display.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
export const executable =
  process.env.LUMRA_EXECUTABLE ?? path.resolve(here, "../../../build/debug/lumra");

async function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function waitFor(check, what, limitMs = 30000) {
  const end = Date.now() + limitMs;
  while (Date.now() < end) {
    const value = await check().catch(() => undefined);
    if (value) return value;
    await sleep(100);
  }
  throw new Error(`timed out waiting for ${what}`);
}

// The environment of one isolated Lumra: its own home, temp and data folders,
// so the single-instance socket and every file stay inside `home`.
function isolatedEnv(home, extra = {}) {
  const env = {
    ...process.env,
    HOME: home,
    TMPDIR: home,
    XDG_DATA_HOME: path.join(home, ".local/share"),
    XDG_CONFIG_HOME: path.join(home, ".config"),
    XDG_RUNTIME_DIR: home,
    // A neutral system language: the interface then starts in its default, Turkish.
    LANG: "C.UTF-8",
    LC_ALL: "C.UTF-8",
    LANGUAGE: "",
    // No test reaches the real cloud service: without a stand-in of its own,
    // a test's cloud address is a loopback port where nothing listens.
    LUMRA_CLOUD_BASE_URL: "http://127.0.0.1:9",
    ...extra,
  };
  delete env.USERPROFILE;
  delete env.DBUS_SESSION_BUS_ADDRESS;
  if (process.getuid?.() === 0) env.QTWEBENGINE_DISABLE_SANDBOX = "1";
  return env;
}

export class LumraApp {
  // `prepare(home)` may lay out files in the fresh home folder before the
  // start and answer further environment variables. `home` starts on an
  // earlier launch's home folder (a restart); `keepHome` leaves the folder in
  // place after dispose() for such a restart, and the restart removes it.
  static async launch({ env = {}, prepare, home: reuse, keepHome = false } = {}) {
    await ensureDisplay();
    const home = reuse ?? mkdtempSync(path.join(tmpdir(), "lumra-e2e-"));
    const port = await freePort();
    const prepared = prepare ? prepare(home) : {};
    const app = new LumraApp(
      home,
      keepHome,
      isolatedEnv(home, { QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`, ...env, ...prepared }),
    );
    app.process = spawn(executable, [], { env: app.env, stdio: ["ignore", "ignore", "pipe"] });
    app.process.stderr.on("data", (chunk) => (app.stderr += chunk));
    app.exited = new Promise((resolve) => app.process.once("exit", (code, signal) => resolve({ code, signal })));
    // A program that ends on its own mid-test shows up later only as a
    // detached page; its own last words say why.
    app.process.once("exit", (code, signal) => {
      if (!app.disposing && (code || (signal && !["SIGKILL", "SIGTERM"].includes(signal))))
        console.error(`Lumra ended unexpectedly (code ${code}, signal ${signal}); its last output:\n${app.stderr.slice(-4000)}`);
    });

    await waitFor(async () => {
      const response = await fetch(`http://127.0.0.1:${port}/json/list`);
      const targets = await response.json();
      return targets.some((target) => target.type === "page");
    }, "the Lumra page");
    app.browser = await puppeteer.connect({ browserURL: `http://127.0.0.1:${port}`, defaultViewport: null });
    app.page = (await app.browser.pages())[0];
    await app.page.waitForFunction(() => window.__lumra !== undefined);
    await app.page.evaluate(() => window.__lumra.ready);
    return app;
  }

  constructor(home, keepHome, env) {
    this.home = home;
    this.keepHome = keepHome;
    this.env = env;
    this.stderr = "";
  }

  invoke(name, args) {
    return this.page.evaluate((n, a) => window.__lumra.invoke(n, a), name, args);
  }

  // Runs the executable again the way a second launch from the desktop would.
  async secondLaunch(args) {
    const second = spawn(executable, args, { env: this.env, stdio: "ignore" });
    return new Promise((resolve) => second.once("exit", (code) => resolve(code)));
  }

  async dispose() {
    this.disposing = true;
    if (this.process.exitCode === null && this.process.signalCode === null) {
      this.browser?.disconnect();
      this.process.kill("SIGKILL");
      await this.exited;
    }
    if (!this.keepHome) rmSync(this.home, { recursive: true, force: true });
  }
}

export { waitFor };
