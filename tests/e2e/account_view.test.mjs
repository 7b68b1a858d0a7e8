// The account and first-run screens, each mounted alone in a headless
// chromium against a stand-in host: the page's web-channel object answers
// every call from the test's tables, records it, and pushes store snapshots
// the way the host does. No Lumra executable is needed.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { launchChromium } from "./lib/chromium.mjs";
import { installHost } from "./lib/stand_in_host.mjs";
import { loadComponents } from "./lib/view_components.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const en = JSON.parse(readFileSync(path.join(here, "../../resources/i18n/en.json"), "utf8"));

const links = {
  claudeDocs: "https://docs.example.test/claude-code",
  nodeDownload: "https://nodejs.example.test/download",
  anthropicConsole: "https://console.example.test/",
  anthropicBilling: "https://console.example.test/billing",
  anthropicKeys: "https://console.example.test/keys",
  accountPage: "https://cloud.example.test/account",
  cloudHost: "cloud.example.test",
};

const session = (fields = {}) => ({
  mode: "local",
  hasLumraToken: false,
  hasAnthropicKey: false,
  managedAi: false,
  ecosystem: false,
  authHydrated: true,
  authReady: true,
  ...fields,
});
const accountState = (fields = {}) => ({
  balanceMicros: null,
  balanceTone: null,
  balanceLowForBuild: false,
  balanceLoading: false,
  signInPending: false,
  problem: null,
  install: { running: false, startedAt: null, failure: null },
  claudeUpdate: null,
  ...fields,
});

const views = {
  stdin: {
    contents: `
      import { h, render } from "preact";
      import { AccountPanel } from "./account/AccountPanel";
      import { ClaudeInstallPanel } from "./account/ClaudeInstallPanel";
      import { ClaudeUpdateBanner } from "./account/ClaudeUpdateBanner";
      import { KeyEntryForm } from "./account/KeyEntryForm";
      import { IdleScreen } from "./pipeline/IdleScreen";
      import { ReviewSpecScreen } from "./pipeline/ReviewSpecScreen";
      import { pipelineDefaults } from "./pipeline/pipelineState";
      import { LocaleContext } from "./foundation/i18n";
      const record = (name) => (value) => window.__host.events.push(value === undefined ? name : [name, value]);
      const views = {
        keyEntry: () => h(KeyEntryForm, { onDirtyChange: record("dirty") }),
        account: () => h(AccountPanel, {}),
        idle: () => h(IdleScreen, { state: pipelineDefaults }),
        reviewSpec: () =>
          h(ReviewSpecScreen, {
            state: { ...pipelineDefaults, status: "review-spec", spec: "# Menu", specForDisplay: "# Menu" },
          }),
        install: () => h(ClaudeInstallPanel, { onInstalled: record("installed"), onRetry: record("retry") }),
        banner: () => h(ClaudeUpdateBanner, {}),
      };
      const root = document.body.appendChild(document.createElement("div"));
      window.__mount = (view) => render(h(LocaleContext.Provider, { value: "en" }, views[view]()), root);
      window.__unmount = () => render(null, root);`,
    resolveDir: path.resolve(here, "../../ui/src"),
    loader: "tsx",
  },
};

let browser;
before(async () => {
  browser = await launchChromium("account-view");
});
after(async () => {
  await browser?.close();
});

// A fresh page (so every module starts anew) showing `view` over the given stores.
async function show(view, stores = {}) {
  const page = await browser.newPage();
  await page.evaluate(installHost, stores, { "account.links": links });
  await loadComponents(page, views);
  await page.evaluate((v) => window.__mount(v), view);
  return page;
}

// The host calls made so far, snapshots left out.
const calls = (page) =>
  page.evaluate(() => window.__host.calls.filter(([name]) => name !== "store.snapshot" && name !== "account.links"));
const events = (page) => page.evaluate(() => window.__host.events);
const setStore = (page, name, state) => page.evaluate((n, s) => window.__host.setStore(n, s), name, state);
const text = (page, selector) => page.$eval(selector, (e) => e.textContent);
const present = (page, selector) => page.$(selector).then((e) => e !== null);
// Waits until the element's text is `expected`; a time-out leaves the
// difference to the assertion that follows.
const textBecomes = (page, selector, expected, timeout = 5000) =>
  page
    .waitForFunction((s, e) => document.querySelector(s)?.textContent === e, { timeout }, selector, expected)
    .catch(() => {});
const waitGone = (page, selector) => page.waitForFunction((s) => !document.querySelector(s), {}, selector);
// Lets the view settle, so a change that should not happen would have.
const settle = () => new Promise((resolve) => setTimeout(resolve, 150));

// Replaces the field's text the way typing does.
async function fill(page, selector, value) {
  await page.$eval(selector, (field) => field.select());
  await page.keyboard.press("Backspace");
  if (value) await page.type(selector, value);
}

describe("key entry form", () => {
  test("a key is trimmed and must start with the Anthropic prefix; a saved key empties the field", async () => {
    const page = await show("keyEntry");
    const cases = [
      { typed: "sk-ant", saved: null },
      { typed: "SK-ANT-api03-abc", saved: null },
      { typed: "my key sk-ant-api03-abc", saved: null },
      { typed: "sk_ant-api03-abc", saved: null },
      { typed: "  sk-ant-api03-abc  ", saved: "sk-ant-api03-abc" },
    ];
    for (const { typed, saved } of cases) {
      await fill(page, "[data-testid=key-entry-input]", typed);
      await page.keyboard.press("Enter");
      if (saved === null) {
        await page.waitForSelector("[data-testid=key-entry-invalid]");
        assert.equal(await text(page, "[data-testid=key-entry-invalid]"), en.account.byok.invalid, typed);
        assert.deepEqual(await calls(page), [], typed);
      } else {
        await page.waitForFunction(() => document.querySelector("[data-testid=key-entry-input]").value === "");
        assert.deepEqual(await calls(page), [["account.saveKey", { key: saved }]]);
        assert.equal(await present(page, "[data-testid=key-entry-invalid]"), false);
      }
    }
    // A saved key leaves nothing unsaved.
    await page.waitForFunction(() => window.__host.events.at(-1)?.[1] === false);
    assert.ok((await events(page)).some(([, dirty]) => dirty === true));
  });

  test("typing clears the error line; the host's refusals show the invalid or the save-failed line", async () => {
    const page = await show("keyEntry");
    await page.type("[data-testid=key-entry-input]", "nope");
    await page.keyboard.press("Enter");
    await page.waitForSelector("[data-testid=key-entry-invalid]");
    await page.type("[data-testid=key-entry-input]", "x");
    await waitGone(page, "[data-testid=key-entry-invalid]");

    for (const [refusal, line, shown] of [
      ["invalid-key", "key-entry-invalid", en.account.byok.invalid],
      ["cannot write the key file: No space left on device", "key-entry-save-failed", en.account.byok.saveFailed],
    ]) {
      await page.evaluate((r) => (window.__host.answers["account.saveKey"] = () => Promise.reject(r)), refusal);
      await fill(page, "[data-testid=key-entry-input]", "sk-ant-api03-abc");
      await page.keyboard.press("Enter");
      await page.waitForSelector(`[data-testid=${line}]`);
      assert.equal(await text(page, `[data-testid=${line}]`), shown);
      assert.equal(await page.$eval("[data-testid=key-entry-input]", (f) => f.value), "sk-ant-api03-abc");
    }
    await page.type("[data-testid=key-entry-input]", "d");
    await waitGone(page, "[data-testid=key-entry-save-failed]");
  });

  test("a submit while the key is being saved is ignored and Connect stays disabled", async () => {
    const page = await show("keyEntry");
    const connect = "[data-testid=key-entry-connect]";
    const disabled = () => page.$eval(connect, (b) => b.disabled);
    assert.equal(await disabled(), true, "blank field");
    await page.evaluate(() => window.__host.hold("account.saveKey"));
    await page.type("[data-testid=key-entry-input]", "sk-ant-api03-abc");
    assert.equal(await disabled(), false);
    await page.keyboard.press("Enter");
    await page.keyboard.press("Enter");
    await page.$eval("form", (form) => form.requestSubmit());
    await settle();
    assert.equal(await disabled(), true, "saving");
    assert.deepEqual(await calls(page), [["account.saveKey", { key: "sk-ant-api03-abc" }]]);
    await page.evaluate(() => window.__host.held["account.saveKey"].resolve(null));
    await page.waitForFunction(() => document.querySelector("[data-testid=key-entry-input]").value === "");
  });

  test("the steps to a key start shown, point to the console pages, and hide on request", async () => {
    const page = await show("keyEntry");
    const steps = await page.waitForFunction(() => {
      const anchors = [...document.querySelectorAll("[data-testid=key-entry-steps] a")];
      return anchors.length === 3 && anchors.every((a) => a.href) && anchors.map((a) => [a.textContent, a.href]);
    });
    const s = en.account.byok.steps;
    assert.deepEqual(await steps.jsonValue(), [
      [s.s1, links.anthropicConsole],
      [s.s2, links.anthropicBilling],
      [s.s3, links.anthropicKeys],
    ]);
    assert.equal(await page.$$eval("[data-testid=key-entry-steps] a[target]", (a) => a.length), 0);
    assert.ok((await text(page, "[data-testid=key-entry-steps]")).includes(s.s2warn));
    await page.click(".key-entry__toggle");
    await waitGone(page, "[data-testid=key-entry-steps]");
    assert.equal(await text(page, ".key-entry__toggle"), s.toggle);
  });
});

describe("account panel", () => {
  const label = (page) => text(page, "[data-testid=account-button]");

  test("the account button shows the balance, a connected key, or the account", async () => {
    const page = await show("account", { session: session(), account: accountState() });
    const signedIn = { hasLumraToken: true, managedAi: true, mode: "lumra" };
    const rows = [
      [session(signedIn), accountState({ balanceMicros: 12_345_678, balanceTone: "warning" }), "$12.35"],
      [session({ ...signedIn, hasAnthropicKey: true }), accountState({ balanceMicros: 0, balanceTone: "danger" }), "$0.00"],
      [session({ ...signedIn, hasAnthropicKey: true }), accountState(), en.account.byok.badge],
      [session({ ...signedIn, managedAi: false }), accountState({ balanceMicros: 80_000_000, balanceTone: "positive" }), en.account.title],
      [session({ hasAnthropicKey: true, mode: "byok" }), accountState(), en.account.byok.badge],
      [session(), accountState({ balanceMicros: 5_000_000, balanceTone: "danger" }), en.account.title],
    ];
    for (const [sessionState, account, expected] of rows) {
      await setStore(page, "session", sessionState);
      await setStore(page, "account", account);
      await textBecomes(page, "[data-testid=account-button]", expected, 2000);
      assert.equal(await label(page), expected, JSON.stringify([sessionState, account.balanceMicros]));
    }
  });

  test("the balance reads in dollars with the host's colour, '…' while loading, and Retry when unknown", async () => {
    const signedIn = session({ hasLumraToken: true, managedAi: true, mode: "lumra" });
    const page = await show("account", { session: signedIn, account: accountState() });
    await page.click("[data-testid=account-button]");
    await page.waitForSelector("[data-testid=account-dropdown]");
    // The tone is the host's; the view shows it with the amount, which it
    // rounds to cents without changing the tone ($9.999999 is still low).
    for (const [micros, shown, tone] of [
      [9_999_999, "$10.00", "danger"],
      [0, "$0.00", "danger"],
      [12_345_678, "$12.35", "warning"],
      [50_000_000, "$50.00", "positive"],
    ]) {
      await setStore(page, "account", accountState({ balanceMicros: micros, balanceTone: tone }));
      await textBecomes(page, "[data-testid=account-balance]", shown);
      const tones = await page.$$eval("[data-tone]", (all) => all.map((e) => [e.textContent, e.dataset.tone]));
      assert.deepEqual(tones, [[shown, tone], [shown, tone]], String(micros));
    }
    await setStore(page, "account", accountState({ balanceLoading: true }));
    await page.waitForFunction(() => document.querySelector("[data-testid=account-balance]").textContent === "…");
    await setStore(page, "account", accountState());
    await page.waitForSelector("[data-testid=balance-retry]");
    assert.equal(await text(page, "[data-testid=balance-retry]"), en.account.balanceRetry);
    await page.click("[data-testid=balance-retry]");
    await settle();
    assert.deepEqual((await calls(page)).at(-1), ["account.refreshBalance", {}]);
  });

  test("a press outside closes the drop-down, except while the key field holds unsaved text", async () => {
    const page = await show("account", { session: session(), account: accountState() });
    const opened = () => present(page, "[data-testid=account-dropdown]");
    await page.click("[data-testid=account-button]");
    await page.type("[data-testid=key-entry-input]", "sk-ant-half");
    await page.click("#outside");
    await settle();
    assert.equal(await opened(), true, "unsaved key keeps it open");

    await fill(page, "[data-testid=key-entry-input]", "");
    await page.click("#outside");
    await waitGone(page, "[data-testid=account-dropdown]");
    // Pressing inside the drop-down never closes it.
    await page.click("[data-testid=account-button]");
    await page.click("[data-testid=telemetry-consent]");
    await settle();
    assert.equal(await opened(), true);
    const opens = (await calls(page)).filter(([name]) => name !== "preferences.setTelemetryConsent");
    assert.deepEqual(opens, [
      ["uiFlags.setAccountOpen", { open: true }],
      ["uiFlags.setAccountOpen", { open: false }],
      ["uiFlags.setAccountOpen", { open: true }],
    ]);
    assert.deepEqual((await calls(page)).at(-1), ["preferences.setTelemetryConsent", { consent: true }]);
  });

  test("Disconnect takes the balance away at once; Support closes the drop-down", async () => {
    const signedIn = session({ hasLumraToken: true, managedAi: true, mode: "lumra" });
    const page = await show("account", { session: signedIn, account: accountState({ balanceMicros: 70_000_000, balanceTone: "positive" }) });
    await page.waitForFunction(() => document.querySelector("[data-testid=account-button]").textContent === "$70.00");
    await page.click("[data-testid=account-button]");
    assert.equal(
      await page.$eval("[data-testid=add-credits]", (a) => [a.textContent, a.href].join(" ")),
      `${en.account.addCredits} ${links.accountPage}`,
    );
    await page.evaluate(() => window.__host.hold("account.signOut"));
    await page.click("[data-testid=sign-out]");
    await textBecomes(page, "[data-testid=account-button]", en.account.title);
    assert.equal(await label(page), en.account.title);

    await page.click("[data-testid=account-support]");
    await waitGone(page, "[data-testid=account-dropdown]");
    assert.deepEqual((await calls(page)).slice(-2), [
      ["uiFlags.setAccountOpen", { open: false }],
      ["uiFlags.openSupport", { seen: null, anchor: "" }],
    ]);
  });

  test("signed out: the browser sign-in's waiting and failure lines; a pasted token is trimmed", async () => {
    const page = await show("account", { session: session(), account: accountState() });
    await page.click("[data-testid=account-button]");
    await page.evaluate(() => {
      window.__host.answers["account.startBrowserSignIn"] = () => Promise.reject("xdg-open failed");
    });
    await page.click("[data-testid=browser-sign-in]");
    await page.waitForSelector("[data-testid=browser-sign-in-failed]");
    assert.equal(await text(page, "[data-testid=browser-sign-in-failed]"), en.account.signedOut.browserFailed);
    await setStore(page, "account", accountState({ signInPending: true }));
    assert.equal(
      await page.waitForSelector("[data-testid=sign-in-pending]").then((e) => e.evaluate((l) => l.textContent)),
      en.account.signedOut.waiting,
    );

    await page.click("[data-testid=paste-toggle]");
    const connect = "[data-testid=paste-connect]";
    await page.type("[data-testid=paste-input]", "   ");
    assert.equal(await page.$eval(connect, (b) => b.disabled), true);
    await page.type("[data-testid=paste-input]", "tok-abc  ");
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => document.querySelector("[data-testid=paste-input]").value === "");
    assert.deepEqual((await calls(page)).at(-1), ["account.saveToken", { token: "tok-abc" }]);
  });

  test("each problem line says what failed and repeats that action", async () => {
    const page = await show("account", { session: session({ hasLumraToken: true }), account: accountState() });
    for (const [problem, repeated] of [
      ["keyRemoveFailed", "account.removeKey"],
      ["tokenRemoveFailed", "account.signOut"],
      ["tokenSaveFailed", "account.retryTokenSave"],
    ]) {
      await setStore(page, "account", accountState({ problem }));
      await page.waitForSelector(`[data-problem=${problem}]`);
      assert.equal(await text(page, ".account-problem__text"), en.account.problem[problem]);
      const before = (await calls(page)).length;
      await page.click("[data-testid=account-problem-retry]");
      await waitGone(page, "[data-testid=account-problem]");
      await settle();
      assert.deepEqual(
        (await calls(page)).slice(before).map(([name]) => name),
        ["account.dismissProblem", repeated],
        problem,
      );
    }
  });
});

describe("idea gate", () => {
  test("the idea box shows with or without the key hint, or gives way to the key form", async () => {
    const page = await show("idle", { session: session({ authHydrated: false, authReady: false }) });
    const shown = async () => ({
      idea: await present(page, "[data-testid=idea-input]"),
      hint: await present(page, "[data-testid=byok-hint]"),
      gate: await present(page, "[data-testid=auth-gate]"),
    });
    await page.waitForSelector("[data-testid=idea-input]");
    assert.deepEqual(await shown(), { idea: true, hint: false, gate: false }, "credentials not read yet");
    const rows = [
      [session(), { idea: true, hint: true, gate: false }],
      [session({ mode: "byok", hasAnthropicKey: true }), { idea: true, hint: false, gate: false }],
      [session({ mode: "lumra", hasLumraToken: true, managedAi: true }), { idea: true, hint: false, gate: false }],
      [session({ mode: "lumra", hasLumraToken: true, authReady: false }), { idea: false, hint: false, gate: true }],
      [session({ authHydrated: false, authReady: false }), { idea: true, hint: false, gate: false }],
    ];
    for (const [state, expected] of rows) {
      const { gate } = expected;
      await setStore(page, "session", state);
      await page
        .waitForFunction((e) => !!document.querySelector("[data-testid=auth-gate]") === e, { timeout: 2000 }, gate)
        .catch(() => {}); // the assertion below names what differs
      await settle();
      assert.deepEqual(await shown(), expected, JSON.stringify(state));
    }
  });

  test("the hint opens the account panel, and a key saved in the gate brings the idea box back", async () => {
    const page = await show("idle", { session: session() });
    await page.waitForSelector("[data-testid=byok-hint] button");
    assert.ok((await text(page, "[data-testid=byok-hint]")).startsWith(en.build.byokHint.text));
    await page.click("[data-testid=byok-hint] button");
    await settle();
    assert.deepEqual((await calls(page)).at(-1), ["uiFlags.setAccountOpen", { open: true }]);

    await setStore(page, "session", session({ mode: "lumra", hasLumraToken: true, authReady: false }));
    await page.waitForSelector("[data-testid=auth-gate]");
    assert.ok((await text(page, "[data-testid=auth-gate]")).startsWith(en.build.authGate.title));
    // The host answers the save after its session shows the key.
    await page.evaluate((ready) => {
      window.__host.answers["account.saveKey"] = () => window.__host.setStore("session", ready);
    }, session({ mode: "byok", hasLumraToken: true, hasAnthropicKey: true }));
    await page.type("[data-testid=key-entry-input]", "sk-ant-api03-abc");
    await page.keyboard.press("Enter");
    await page.waitForSelector("[data-testid=idea-input]");
    assert.equal(await present(page, "[data-testid=auth-gate]"), false);
  });
});

describe("the specification's review", () => {
  test("with the account paying, the cost note and the balance show, with a warning when it runs low", async () => {
    const lumra = session({ mode: "lumra", hasLumraToken: true, managedAi: true });
    const page = await show("reviewSpec", {
      session: lumra,
      account: accountState({ balanceMicros: 1_500_000, balanceTone: "danger", balanceLowForBuild: true }),
    });
    await page.waitForSelector("[data-testid=low-balance]");
    assert.match(await text(page, "[data-testid=build-cost]"), new RegExp(en.build.spec.costNote));
    assert.match(await text(page, "[data-testid=build-cost]"), /\$1\.50/);
    assert.equal(await text(page, "[data-testid=low-balance]"), en.build.spec.lowBalance);

    await setStore(page, "account", accountState({ balanceMicros: 30_000_000, balanceTone: "warning" }));
    await waitGone(page, "[data-testid=low-balance]");
    assert.match(await text(page, "[data-testid=build-cost]"), /\$30\.00/);

    await setStore(page, "session", session({ mode: "byok", hasAnthropicKey: true }));
    await waitGone(page, "[data-testid=build-cost]");
  });
});

describe("Claude Code installation panel", () => {
  const install = (fields) => accountState({ install: { running: false, startedAt: null, failure: null, ...fields } });

  test("installing offers only Cancel; a failure shows its text, a cancel none; success goes on", async () => {
    const page = await show("install", { account: install({}) });
    const buttons = () =>
      page.$$eval(".claude-install button, .claude-install a", (all) => all.map((e) => e.dataset.testid));
    await page.waitForFunction(() => document.querySelector("[data-testid=claude-install-guide]")?.href);
    assert.deepEqual(await buttons(), ["claude-install", "claude-install-guide", "claude-install-retry"]);
    assert.equal(await page.$eval("[data-testid=claude-install-guide]", (a) => a.href), links.claudeDocs);
    await page.click("[data-testid=claude-install-retry]");

    const outcomes = [
      [{ ok: false, cancelled: true }, null, null],
      [{ ok: false, kind: "network" }, "network", en.build.noClaude.fail.network.replace("{{host}}", links.cloudHost)],
      [{ ok: false, kind: "permission" }, "permission", en.build.noClaude.fail.permission],
      [{ ok: true, version: "2.1.0" }, null, null],
    ];
    for (const [result, failure, line] of outcomes) {
      await page.evaluate(() => window.__host.hold("account.installClaudeCode"));
      await page.click("[data-testid=claude-install]");
      await page.waitForSelector("[data-testid=claude-install-cancel]");
      await setStore(page, "account", install({ running: true, startedAt: Date.now() - 65_000 }));
      const elapsed = () => document.querySelector("[data-testid=claude-install-elapsed]")?.textContent >= "01:05";
      await page.waitForFunction(elapsed);
      assert.deepEqual(await buttons(), ["claude-install-cancel"]);
      if (result.cancelled) await page.click("[data-testid=claude-install-cancel]");

      await setStore(page, "account", install({ failure }));
      await page.evaluate((r) => window.__host.held["account.installClaudeCode"].resolve(r), result);
      if (result.ok) break;
      await page.waitForSelector("[data-testid=claude-install]");
      await settle();
      const shown = await page.$eval("[data-testid=claude-install-failure]", (l) => l.textContent).catch(() => null);
      assert.equal(shown, line, JSON.stringify(result));
    }
    await page.waitForFunction(() => window.__host.events.includes("installed"));
    assert.deepEqual(await events(page), ["retry", "installed"]);
    assert.ok((await calls(page)).some(([name]) => name === "account.cancelInstall"));
  });

  test("a panel shown while the host installs follows the installation to its end", async () => {
    const page = await show("install", { account: install({ running: true, startedAt: Date.now() - 3_000 }) });
    await page.waitForSelector("[data-testid=claude-install-cancel]");
    assert.equal(await present(page, "[data-testid=claude-install]"), false);
    assert.equal(await text(page, "[role=status]"), en.build.noClaude.installing);
    await setStore(page, "account", install({ failure: "partial" }));
    await page.waitForSelector("[data-testid=claude-install-failure]");
    assert.equal(await text(page, "[data-testid=claude-install-failure]"), en.build.noClaude.fail.partial);
  });
});

describe("Claude Code update banner", () => {
  test("asks for the version once per run, and a dismissed warning stays away for the run", async () => {
    const page = await show("banner", { account: accountState() });
    await settle();
    assert.equal(await present(page, "[data-testid=claude-update-banner]"), false);
    await setStore(page, "account", accountState({ claudeUpdate: { version: "1.0.128" } }));
    await page.waitForSelector("[data-testid=claude-update-banner] a[href]");
    assert.equal(
      await page.$eval("[data-testid=claude-update-banner] p", (p) => p.textContent),
      `${en.build.claudeUpdate.body.replace("{{version}}", "1.0.128")} ${en.build.claudeUpdate.cta}`,
    );
    assert.equal(await page.$eval("[data-testid=claude-update-banner] a", (a) => a.href), links.claudeDocs);

    await page.evaluate(() => window.__unmount());
    await page.evaluate(() => window.__mount("banner"));
    await page.click(`[aria-label="${en.build.claudeUpdate.dismiss}"]`);
    await waitGone(page, "[data-testid=claude-update-banner]");
    await page.evaluate(() => window.__unmount());
    await page.evaluate(() => window.__mount("banner"));
    await settle();
    assert.equal(await present(page, "[data-testid=claude-update-banner]"), false);
    assert.deepEqual(await calls(page), [["account.checkClaudeUpdate", {}]]);
  });
});
