// The desktop side of the edit panel: the real edit server in the stand-in
// lumra_edit_desktop, whose notes arrive here as JSON lines and are answered
// with "ack <id> <status>".
import { spawn } from "node:child_process";
import path from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";
import { setTimeout as sleep } from "node:timers/promises";

const here = path.dirname(fileURLToPath(import.meta.url));
const desktopProgram =
  process.env.LUMRA_EDIT_DESKTOP ?? path.resolve(here, "../../../build/debug/lumra_edit_desktop");

export class EditDesktop {
  // Starts the server with one panel open for `project`; `port` and `sid` are
  // then known.
  static async start(project) {
    const desktop = new EditDesktop();
    desktop.child = spawn(desktopProgram, [project], { stdio: ["pipe", "pipe", "inherit"] });
    desktop.exited = new Promise((resolve) => desktop.child.once("exit", resolve));
    const lines = createInterface({ input: desktop.child.stdout });
    const first = new Promise((resolve, reject) => {
      desktop.child.once("error", reject);
      lines.once("line", (line) => resolve(JSON.parse(line)));
    });
    const { port, sid } = await first;
    Object.assign(desktop, { port, sid });
    lines.on("line", (line) => desktop.arrived(JSON.parse(line)));
    return desktop;
  }

  events = [];
  waiters = [];

  arrived(event) {
    const waiter = this.waiters.shift();
    if (waiter) waiter(event);
    else this.events.push(event);
  }

  nextEvent() {
    if (this.events.length) return Promise.resolve(this.events.shift());
    return Promise.race([
      new Promise((resolve) => this.waiters.push(resolve)),
      sleep(10000).then(() => {
        throw new Error("no note reached the desktop");
      }),
    ]);
  }

  ack(id, status) {
    this.child.stdin.write(`ack ${id} ${status}\n`);
  }

  panelUrl(query) {
    return `http://127.0.0.1:${this.port}/overlay?${query}`;
  }

  async stop() {
    this.child.stdin.end();
    await this.exited;
  }
}
