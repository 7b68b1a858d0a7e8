// The cloud service's loopback stand-in (tests/fakes/cloud) as a child
// process: answers chosen per endpoint, the products' backends on real
// PostgreSQL (with their live metrics and health), phone notes, publishing
// (uploads, the published sites over HTTPS, service keys, payments, edge
// functions, admin links), the products' own domains, the checkup of a published product, the model
// API relay, and the requests it received.
import { spawn } from "node:child_process";
import path from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const program =
  process.env.LUMRA_CLOUD_STANDIN ?? path.resolve(here, "../../../build/debug/lumra_cloud_standin");

// One scripted answer as the stand-in's answer-first command takes it.
function scriptedAnswer({ status = 200, body, text, delayMs = 0 }) {
  return { status, delayMs, ...(text !== undefined ? { text } : body !== undefined ? { body } : {}) };
}

export class CloudStandIn {
  // `modelApi`: the model API address ("http://127.0.0.1:<port>") that
  // requests under /api/v1/ are relayed to; `hostingDomain`: the domain the
  // published sites live under (default "localhost", which browsers resolve
  // to loopback). Once started: `baseUrl`, `httpsPort` (the published
  // sites', at https://<slug>.<hostingDomain>:<httpsPort>/), `certificate`
  // (the PEM path of their self-signed certificate) and `spki` (its key's
  // hash, for chromium's --ignore-certificate-errors-spki-list).
  static async start({ modelApi, hostingDomain } = {}) {
    const standIn = new CloudStandIn();
    const args = [
      ...(modelApi ? ["--model-api", modelApi] : []),
      ...(hostingDomain ? ["--hosting-domain", hostingDomain] : []),
    ];
    standIn.process = spawn(program, args, { stdio: ["pipe", "pipe", "inherit"] });
    standIn.lines = createInterface({ input: standIn.process.stdout })[Symbol.asyncIterator]();
    const started = JSON.parse((await standIn.lines.next()).value);
    standIn.baseUrl = `http://127.0.0.1:${started.port}`;
    standIn.httpsPort = started.httpsPort;
    standIn.hostingDomain = started.hostingDomain;
    standIn.certificate = started.certificate;
    standIn.spki = started.spki;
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

  // The next checks ("check") or repairs ("repair") of a product answer
  // these in turn, each once; after them every product is found healthy.
  // Each is { result } (the checkup as the service sends it), or { status }
  // for a refusal, with an optional delayMs.
  scriptCheckup(kind, answers) {
    const method = { check: "GET", repair: "POST" }[kind];
    if (!method) throw new Error(`scriptCheckup: kind must be check or repair, not ${kind}`);
    this.answerFirst(
      method,
      "/api/backend/checkup",
      answers.map(({ result, status = 200, delayMs = 0 }) => ({ status, body: result, delayMs })),
    );
  }

  // The next metrics requests answer these in turn, each once; after them
  // the product's real numbers answer. Each is { body } (any JSON value),
  // { text } (a body sent as it is, e.g. malformed JSON) or { status } with
  // an optional body for a refusal, and an optional delayMs.
  scriptMetrics(answers) {
    this.answerFirst("GET", "/api/backend/metrics", answers.map(scriptedAnswer));
  }

  // The next health requests answer these in turn, each once; after them a
  // published product is up and any other unknown. Each is { body } (e.g.
  // { deployed: true, health: "down" }), { text } or { status }, with an
  // optional delayMs.
  scriptHealth(answers) {
    this.answerFirst("GET", "/api/backend/health", answers.map(scriptedAnswer));
  }

  // What the product's metrics report as revenue from now on ({ currency,
  // mrr, activeSubscribers, churnRate }, or null for none); the product
  // needs a backend.
  async reportRevenue(clientId, revenue) {
    await this.#command("revenue", { clientId, revenue });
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

  // What the product's next successful publish reports (`warnings`), and
  // the answer of the verification after it (`verify`, after `verifyDelayMs`).
  async reportNextPublish(clientId, { warnings = [], verify = [], verifyDelayMs = 0 } = {}) {
    await this.#command("deploy-warnings", { clientId, warnings, verify, verifyDelayMs });
  }

  // The service keys the product saved, as { name: value }.
  async secrets(clientId) {
    return (await this.#command("secrets", { clientId })).secrets;
  }

  // The product's payment settings (without clientId), or null.
  async payments(clientId) {
    return (await this.#command("payments", { clientId })).payments;
  }

  // The functions of the product's last edge-function deploy.
  async functions(clientId) {
    return (await this.#command("functions", { clientId })).functions;
  }

  // After `afterReads` more reads of the product's custom domain, its status
  // is `status` ("active", "validation_timed_out", ...). Until then a
  // connected domain awaits validation.
  async settleDomain(clientId, status, afterReads = 0) {
    await this.#command("settle-domain", { clientId, status, afterReads });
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
