// A new user's first steps with the real executable: Claude Code missing and
// installed from the app (a fake npm on PATH stands in for the registry),
// Node.js missing until the user has installed it,
// the own-key form, the browser sign-in completed by a second launch with
// the returning link, the key gate, and disconnecting, against the cloud
// stand-in.
import { after, afterEach, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { chmodSync, existsSync, mkdirSync, readdirSync, readFileSync, unlinkSync, writeFileSync } from "node:fs";
import path from "node:path";
import { LumraApp, waitFor } from "./lib/app.mjs";
import { CloudStandIn } from "./lib/cloud_standin.mjs";
import { ModelApiFake, cliFolder } from "./lib/model_api.mjs";

function script(file, body) {
  mkdirSync(path.dirname(file), { recursive: true });
  writeFileSync(file, `#!/bin/sh\n${body}\n`);
  chmodSync(file, 0o755);
}

const snapshot = (app, name) => app.invoke("store.snapshot", { name });

async function accepted(app) {
  await app.invoke("aup.accept", {});
  await app.page.waitForSelector("[data-testid=idea-input]");
  return app;
}

async function textOf(app, selector) {
  return app.page.$eval(selector, (element) => element.textContent.trim());
}

async function typeInto(app, selector, text) {
  await app.page.click(selector, { count: 3 });
  await app.page.keyboard.press("Backspace");
  await app.page.type(selector, text);
}

async function openAccount(app) {
  if (!(await app.page.$("[data-testid=account-dropdown]"))) await app.page.click("[data-testid=account-button]");
  await app.page.waitForSelector("[data-testid=account-dropdown]");
}

describe("installing Claude Code from the app", () => {
  let fake;
  let app;
  before(async () => {
    fake = await ModelApiFake.start();
  });
  after(async () => {
    await fake?.stop();
  });
  afterEach(async () => {
    await app?.dispose();
    app = undefined;
  });

  test("missing tools: Claude Code installed from the app after a cancel and a network failure, then Node.js", async () => {
    const { PATH: _agentPath, ...agentEnv } = fake.agentEnv();
    app = await LumraApp.launch({
      env: agentEnv,
      prepare: (home) => {
        // The first installation hangs (and is cancelled), the second cannot
        // reach the registry, the third puts a working `claude` into the
        // user's prefix: a shim for the pinned CLI. `node` is missing until
        // the test removes the broken one. Asked for its version, the fake npm
        // answers like a real one, so Node.js counts as installed with it.
        const bin = path.join(home, "fake-bin");
        script(path.join(bin, "node"), "exit 127");
        script(
          path.join(bin, "npm"),
          [
            `if [ "$1" = "--version" ]; then echo 10.9.2; exit 0; fi`,
            `n=$(cat "$HOME/npm-runs" 2>/dev/null || echo 0); n=$((n+1)); echo $n > "$HOME/npm-runs"`,
            `if [ $n -eq 1 ]; then exec sleep 300; fi`,
            `if [ $n -eq 2 ]; then echo "npm error getaddrinfo EAI_AGAIN: Temporary failure in name resolution" >&2; exit 1; fi`,
            `mkdir -p "$HOME/.local/bin"`,
            `printf '#!/bin/sh\\nexec "${cliFolder}/claude" "$@"\\n' > "$HOME/.local/bin/claude"`,
            `chmod +x "$HOME/.local/bin/claude"`,
          ].join("\n"),
        );
        return { PATH: `${bin}:${process.env.PATH}` };
      },
    });
    await accepted(app);
    // Without a key or an account the hint shows, once the stored credentials have been read.
    await app.page.waitForSelector("[data-testid=byok-hint]");

    await app.page.type("[data-testid=idea-input]", "Kafem için bir tanıtım sayfası FAKE_PRODUCT");
    await app.page.click("[data-testid=idea-submit]");
    await app.page.waitForSelector("[data-testid=no-claude-screen]");

    await app.page.click("[data-testid=claude-install]");
    await app.page.waitForSelector("[data-testid=claude-install-cancel]");
    assert.equal(await app.page.$("[data-testid=claude-install]"), null, "no buttons while installing");
    await app.page.click("[data-testid=claude-install-cancel]");
    await app.page.waitForSelector("[data-testid=claude-install]");
    assert.equal(await app.page.$("[data-testid=claude-install-failure]"), null);

    await app.page.click("[data-testid=claude-install]");
    await app.page.waitForSelector("[data-testid=claude-install-failure]");
    const failure = await textOf(app, "[data-testid=claude-install-failure]");
    assert.match(failure, /internet|bağlantı/i);
    assert.equal((await snapshot(app, "account")).install.failure, "network");

    await app.page.click("[data-testid=claude-install]");
    const state = await waitFor(async () => {
      const pipeline = await snapshot(app, "pipeline");
      return ["review-spec", "error"].includes(pipeline.status) && pipeline;
    }, "the specification after the installation", 120000);
    assert.equal(state.status, "review-spec", state.error);
    assert.match(state.claudeVersion, /^\d+\.\d+\.\d+$/);
    assert.ok(existsSync(path.join(app.home, ".local/bin/claude")));

    await app.page.waitForSelector("[data-testid=confirm-build]");
    await app.page.click("[data-testid=confirm-build]");
    await app.page.waitForSelector("[data-testid=no-node-screen]");
    assert.ok(await app.page.$eval("[data-testid=node-download]", (link) => link.href.startsWith("https://")));
    unlinkSync(path.join(app.home, "fake-bin", "node"));
    await app.page.click("[data-testid=node-retry]");
    await waitFor(async () => (await snapshot(app, "pipeline")).status === "building", "the build to start");
    await app.invoke("pipeline.cancelBuild", {});
  });
});

describe("the account: own key, browser sign-in and disconnecting", () => {
  let standIn;
  let app;
  before(async () => {
    standIn = await CloudStandIn.start();
  });
  after(async () => {
    await standIn?.stop();
  });
  afterEach(async () => {
    await app?.dispose();
    app = undefined;
  });

  // The desktop's opener: records each address it is asked to open in a file
  // of its own, shown only once written.
  const withRecordingOpener = (home) => {
    const bin = path.join(home, "fake-bin");
    mkdirSync(path.join(home, "opened"), { recursive: true });
    script(
      path.join(bin, "xdg-open"),
      `printf '%s\\n' "$1" > "$HOME/opened/$$.tmp" && mv "$HOME/opened/$$.tmp" "$HOME/opened/$$.url"`,
    );
    return { PATH: `${bin}:${process.env.PATH}`, LUMRA_CLOUD_BASE_URL: standIn.baseUrl };
  };
  const opened = (app) =>
    readdirSync(path.join(app.home, "opened"))
      .filter((name) => name.endsWith(".url"))
      .map((name) => readFileSync(path.join(app.home, "opened", name), "utf8").trim());

  // Opens the page the app sent the browser to and follows its returning link
  // the way the desktop does: a second launch with the link as its argument.
  async function completeBrowserSignIn(app) {
    const page = await waitFor(async () => opened(app).find((url) => url.includes("/account?desktop=")), "the account page");
    const html = await (await fetch(page)).text();
    const link = html.match(/href="(lumra:\/\/auth\?[^"]+)"/)[1];
    assert.equal(await app.secondLaunch([link]), 0);
    return link;
  }

  test("a key, then a browser sign-in by a second launch; the key wins until it is removed, and a replayed link is ignored", async () => {
    app = await accepted(await LumraApp.launch({ keepHome: true, prepare: withRecordingOpener }));
    // The hint shows once the stored credentials have been read.
    await app.page.waitForSelector("[data-testid=byok-hint] button");
    await app.page.click("[data-testid=byok-hint] button");
    await app.page.waitForSelector("[data-testid=account-dropdown]");

    await typeInto(app, "[data-testid=key-entry-input]", "sk-proj-wrong");
    await app.page.click("[data-testid=key-entry-connect]");
    await app.page.waitForSelector("[data-testid=key-entry-invalid]");
    assert.equal((await snapshot(app, "session")).hasAnthropicKey, false);

    await typeInto(app, "[data-testid=key-entry-input]", "  sk-ant-e2e-key  ");
    assert.equal(await app.page.$("[data-testid=key-entry-invalid]"), null, "typing removes the line");
    await app.page.click("[data-testid=key-entry-connect]");
    await waitFor(async () => (await snapshot(app, "session")).mode === "byok", "the key to connect");
    assert.match(await textOf(app, "[data-testid=account-button]"), /Anahtar bağlı|Key connected/);

    await openAccount(app);
    await app.page.click("[data-testid=browser-sign-in]");
    const link = await completeBrowserSignIn(app);
    await waitFor(async () => (await snapshot(app, "session")).hasLumraToken, "the sign-in from the second launch");
    assert.equal((await snapshot(app, "session")).mode, "byok");
    await waitFor(async () => (await textOf(app, "[data-testid=account-button]")) === "$25.00", "the balance on the button");

    await openAccount(app);
    await app.page.click("[data-testid=key-remove]");
    await waitFor(async () => (await snapshot(app, "session")).mode === "lumra", "the account to take over");

    await app.page.click("[data-testid=sign-out]");
    await waitFor(async () => (await snapshot(app, "session")).mode === "local", "the sign-out");
    const revokes = (await standIn.requests()).filter((r) => r.path === "/api/account/revoke");
    assert.equal(revokes.at(-1).headers["x-api-key"], "standin-account-token");

    assert.equal(await app.secondLaunch([link]), 0);
    await new Promise((resolve) => setTimeout(resolve, 1000));
    assert.equal((await snapshot(app, "session")).hasLumraToken, false, "a replayed link signs nobody in");
  });

  test("signed in without managed AI, the idea box waits for a key; the key survives a restart", async () => {
    standIn.answer("GET", "/api/config", 200, { managedAi: false, ecosystem: false });
    app = await accepted(await LumraApp.launch({ keepHome: true, prepare: withRecordingOpener }));
    await openAccount(app);
    await app.page.click("[data-testid=paste-toggle]");
    await app.page.type("[data-testid=paste-input]", "pasted-token");
    await app.page.click("[data-testid=paste-connect]");
    await app.page.waitForSelector("[data-testid=auth-gate]");
    assert.equal(await app.page.$("[data-testid=idea-input]"), null);

    await typeInto(app, "[data-testid=auth-gate] [data-testid=key-entry-input]", "sk-ant-gate-key");
    await app.page.click("[data-testid=auth-gate] [data-testid=key-entry-connect]");
    await app.page.waitForSelector("[data-testid=idea-input]");

    const home = app.home;
    await app.dispose();
    app = await LumraApp.launch({ home, prepare: withRecordingOpener });
    const session = await waitFor(async () => {
      const state = await snapshot(app, "session");
      return state.authHydrated && state;
    }, "the credentials to load");
    assert.equal(session.hasAnthropicKey, true);
    assert.equal(session.hasLumraToken, true);
    assert.equal(session.mode, "byok");
    standIn.answer("GET", "/api/config", 200, { managedAi: true, ecosystem: false });
  });
});
