// The edit proxy as the build leaves it in the executable's resource folder,
// started the way the desktop starts it: node <script> <dev address> <edit
// port> <language> <panel identity>. LUMRA_PROXY_NODE picks another Node.js
// to run it with (for example the distribution's older one).
import { spawn } from "node:child_process";
import path from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";
import { setTimeout as sleep } from "node:timers/promises";

const here = path.dirname(fileURLToPath(import.meta.url));
const executable = process.env.LUMRA_EXECUTABLE ?? path.resolve(here, "../../../build/debug/lumra");
export const proxyScript = path.join(path.dirname(executable), "resources", "lumra-proxy.mjs");
const node = process.env.LUMRA_PROXY_NODE ?? process.execPath;

const ANNOUNCEMENT = /^LUMRA_PROXY_URL=(http:\/\/127\.0\.0\.1:(\d+))$/;

// With `hostsFile`, the proxy sees that file as /etc/hosts (a private mount
// namespace; needs root), so that a test chooses what localhost resolves to.
function spawnProxy(args, hostsFile) {
  const command = [node, proxyScript, ...args];
  if (hostsFile) command.unshift("unshare", "-m", "sh", "-c", 'mount --bind "$0" /etc/hosts && exec "$@"', hostsFile);
  const child = spawn(command[0], command.slice(1), { stdio: ["ignore", "pipe", "pipe"] });
  const output = { stdout: [], stderr: "" };
  child.stderr.setEncoding("utf8");
  child.stderr.on("data", (text) => (output.stderr += text));
  const exited = new Promise((resolve) => child.once("exit", (code, signal) => resolve({ code, signal })));
  return { child, output, exited };
}

// Starts a proxy and waits (at most `limitMs`) for its announcement. Answers
// { url, port, pid, lines, stderr(), running(), stop() }; `lines` keeps every
// line it printed.
export function startProxy(args, { limitMs = 10000, hostsFile } = {}) {
  const { child, output, exited } = spawnProxy(args, hostsFile);
  const lines = createInterface({ input: child.stdout });
  lines.on("line", (line) => output.stdout.push(line));
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      child.kill("SIGKILL");
      reject(new Error(`the proxy did not announce itself within ${limitMs} ms: ${output.stderr}`));
    }, limitMs);
    exited.then(({ code, signal }) => {
      clearTimeout(timer);
      reject(new Error(`the proxy ended (${code ?? signal}) before it announced itself: ${output.stderr}`));
    });
    lines.once("line", (line) => {
      clearTimeout(timer);
      const announced = ANNOUNCEMENT.exec(line);
      if (!announced) {
        child.kill("SIGKILL");
        return reject(new Error(`the proxy's first line is not its announcement: ${line}`));
      }
      resolve({
        url: announced[1],
        port: Number(announced[2]),
        pid: child.pid,
        lines: output.stdout,
        stderr: () => output.stderr,
        running: () => child.exitCode === null && child.signalCode === null,
        async stop() {
          if (child.exitCode === null && child.signalCode === null) child.kill("SIGTERM");
          await exited;
        },
      });
    });
  });
}

// Runs a proxy that is expected to end by itself, at most `limitMs`.
export async function runProxy(args, limitMs = 10000) {
  const { child, output, exited } = spawnProxy(args);
  child.stdout.setEncoding("utf8");
  let stdout = "";
  child.stdout.on("data", (text) => (stdout += text));
  const timer = setTimeout(() => child.kill("SIGKILL"), limitMs);
  const { code, signal } = await exited;
  clearTimeout(timer);
  return { code, signal, stdout, stderr: output.stderr };
}

// Whether the overlay in a page shown through the proxy outlines an element.
export const outlineShown = (page) =>
  page.evaluate(() => !document.querySelector("lumra-overlay").shadowRoot.querySelector(".outline").hidden);

// Moves the pointer over `selector` until the overlay outlines it (the
// panel's message that turns picking on arrives on its own time).
export async function hoverUntilOutlined(page, selector) {
  const box = await (await page.$(selector)).boundingBox();
  const end = Date.now() + 5000;
  for (let i = 0; Date.now() < end; i++) {
    await page.mouse.move(box.x + box.width / 2 + (i % 2), box.y + box.height / 2);
    if (await outlineShown(page)) return;
    await sleep(50);
  }
  throw new Error(`${selector} was never outlined`);
}
