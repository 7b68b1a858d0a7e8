// The cloud service's loopback stand-in (tests/fakes/cloud) as a child
// process: answers chosen per endpoint, and the requests it received.
import { spawn } from "node:child_process";
import path from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const program =
  process.env.LUMRA_CLOUD_STANDIN ?? path.resolve(here, "../../../build/debug/lumra_cloud_standin");

export class CloudStandIn {
  static async start() {
    const standIn = new CloudStandIn();
    standIn.process = spawn(program, [], { stdio: ["pipe", "pipe", "inherit"] });
    standIn.lines = createInterface({ input: standIn.process.stdout })[Symbol.asyncIterator]();
    const { port } = JSON.parse((await standIn.lines.next()).value);
    standIn.baseUrl = `http://127.0.0.1:${port}`;
    return standIn;
  }

  // The endpoint's next answers: status, delay and an optional JSON body.
  answer(method, endpoint, status, body = undefined, delayMs = 0) {
    const text = body === undefined ? "" : ` ${JSON.stringify(body)}`;
    this.process.stdin.write(`answer ${method} ${endpoint} ${status} ${delayMs}${text}\n`);
  }

  async requests() {
    this.process.stdin.write("requests\n");
    return JSON.parse((await this.lines.next()).value);
  }

  async stop() {
    this.process.stdin.end();
    await new Promise((resolve) => this.process.once("exit", resolve));
  }
}
