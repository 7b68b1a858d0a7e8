// The cloud service's loopback stand-in (tests/fakes/cloud) as a child
// process: answers chosen per endpoint, the products' backends on real
// PostgreSQL, phone notes, the model API relay, and the requests it received.
import { spawn } from "node:child_process";
import path from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const program =
  process.env.LUMRA_CLOUD_STANDIN ?? path.resolve(here, "../../../build/debug/lumra_cloud_standin");

export class CloudStandIn {
  // `modelApi`: the model API address ("http://127.0.0.1:<port>") that
  // requests under /api/v1/ are relayed to.
  static async start({ modelApi } = {}) {
    const standIn = new CloudStandIn();
    const args = modelApi ? ["--model-api", modelApi] : [];
    standIn.process = spawn(program, args, { stdio: ["pipe", "pipe", "inherit"] });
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

  // Answers used once each before the endpoint's own, e.g.
  // answerFirst("POST", "/api/backend/provision", [{ status: 202 }, { status: 202 }]);
  // each is { status, body (optional JSON value), delayMs (optional) }.
  answerFirst(method, endpoint, answers) {
    this.process.stdin.write(`answer-first ${method} ${endpoint} ${JSON.stringify(answers)}\n`);
  }

  async requests() {
    this.process.stdin.write("requests\n");
    return JSON.parse((await this.lines.next()).value);
  }

  // Drops the product's backend: migrating to it answers 404 and the next
  // provisioning creates a new one.
  async dropBackend(clientId) {
    await this.#command("drop-backend", { clientId });
  }

  // Queues a note from the phone for the product; resolves to the note's id.
  async queueNote(clientId, kind, text) {
    return (await this.#command("queue-note", { clientId, kind, text })).id;
  }

  // Runs SQL in the product's backend; resolves to its rows, each an object
  // by column name.
  async query(clientId, sql) {
    return (await this.#command("query", { clientId, sql })).rows;
  }

  async stop() {
    this.process.stdin.end();
    await new Promise((resolve) => this.process.once("exit", resolve));
  }

  async #command(name, args) {
    this.process.stdin.write(`${name} ${JSON.stringify(args)}\n`);
    const answer = JSON.parse((await this.lines.next()).value);
    if (answer.error) throw new Error(`${name}: ${answer.error}`);
    return answer;
  }
}
