// The GitHub stand-in (tests/fakes/github) as a child process: its REST API
// and git's smart HTTP on one loopback origin, the scripted token, existing
// repositories, held pushes and the requests it received.
import { spawn } from "node:child_process";
import path from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const program =
  process.env.LUMRA_GITHUB_STANDIN ?? path.resolve(here, "../../../build/debug/lumra_github_standin");

export class GitHubStandIn {
  static async start({ token } = {}) {
    const standIn = new GitHubStandIn();
    standIn.process = spawn(program, [], { stdio: ["pipe", "pipe", "inherit"] });
    standIn.lines = createInterface({ input: standIn.process.stdout })[Symbol.asyncIterator]();
    standIn.origin = JSON.parse((await standIn.lines.next()).value).origin;
    if (token) standIn.send(`token ${token}`);
    return standIn;
  }

  // The environment that points Lumra's GitHub addresses at the stand-in.
  get env() {
    return { LUMRA_GITHUB_API_ORIGIN: this.origin, LUMRA_GITHUB_WEB_ORIGIN: this.origin };
  }

  send(line) {
    this.process.stdin.write(`${line}\n`);
  }

  async ask(line) {
    this.send(line);
    return JSON.parse((await this.lines.next()).value);
  }

  // The bare repository of the account's repository `name`.
  async bareRepository(name) {
    return (await this.ask(`bare ${name}`)).path;
  }

  requests() {
    return this.ask("requests");
  }

  async stop() {
    this.process.stdin.end();
    await new Promise((resolve) => this.process.once("exit", resolve));
  }
}
