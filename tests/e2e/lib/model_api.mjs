// The model API fake (tests/fakes/model_api) as a child process, and the
// environment that points the real, pinned Claude Code CLI at it.
import { spawn } from "node:child_process";
import path from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const program = process.env.LUMRA_MODEL_API_FAKE ?? path.resolve(here, "../../../build/debug/lumra_model_api_fake");
export const cliFolder = path.resolve(here, "../../../tools/claude-cli/node_modules/.bin");

export class ModelApiFake {
  static async start() {
    const fake = new ModelApiFake();
    fake.process = spawn(program, ["900"], { stdio: ["pipe", "pipe", "inherit"] });
    fake.lines = createInterface({ input: fake.process.stdout })[Symbol.asyncIterator]();
    const { port } = JSON.parse((await fake.lines.next()).value);
    fake.baseUrl = `http://127.0.0.1:${port}`;
    return fake;
  }

  // What Lumra's environment needs so that its agent runs reach only this
  // fake: the pinned CLI first on PATH, the fake as the API, no retries and
  // no optional traffic; npm asks the registry nothing either.
  agentEnv() {
    return {
      PATH: `${cliFolder}:${process.env.PATH}`,
      ANTHROPIC_BASE_URL: this.baseUrl,
      ANTHROPIC_API_KEY: "sk-ant-fake",
      CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC: "1",
      DISABLE_TELEMETRY: "1",
      DISABLE_AUTOUPDATER: "1",
      DISABLE_ERROR_REPORTING: "1",
      CLAUDE_CODE_MAX_RETRIES: "0",
      NPM_CONFIG_UPDATE_NOTIFIER: "false",
      NPM_CONFIG_OFFLINE: "true",
    };
  }

  // The requests the fake received so far, oldest first, each as its parsed
  // JSON body.
  async requests() {
    this.process.stdin.write("requests\n");
    return JSON.parse((await this.lines.next()).value).map((body) => JSON.parse(body));
  }

  async stop() {
    this.process.stdin.end();
    await new Promise((resolve) => this.process.once("exit", resolve));
  }
}
