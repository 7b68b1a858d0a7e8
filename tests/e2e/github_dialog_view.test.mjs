// The GitHub dialog of the source section, mounted alone in a headless
// chromium against a stand-in host: what it sends, what it shows while the
// push runs and after it, and that the token does not outlive the dialog.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { launchChromium } from "./lib/chromium.mjs";
import { installHost } from "./lib/stand_in_host.mjs";
import { loadComponents } from "./lib/view_components.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const ui = path.resolve(here, "../../ui");
const texts = JSON.parse(readFileSync(path.join(here, "../../resources/i18n/en.json"), "utf8")).github;

const sourceSectionInEnglish = {
  stdin: {
    contents: `
      import { h, render } from "preact";
      import { SourceSection } from "./product/source/SourceSection";
      import { LocaleContext } from "./foundation/i18n";
      const root = document.body.appendChild(document.createElement("div"));
      const section = h(SourceSection, { projectDir: "/home/ayse/LumraProjects/kafe" });
      window.__mount = () => render(h(LocaleContext.Provider, { value: "en" }, section), root);`,
    resolveDir: path.join(ui, "src"),
    loader: "tsx",
  },
};

let browser;
before(async () => {
  browser = await launchChromium("github-dialog-view");
});
after(async () => {
  await browser?.close();
});

async function openDialog() {
  const page = await browser.newPage();
  await page.evaluate(installHost, {}, { "github.defaultName": { name: "kafe" } });
  await loadComponents(page, sourceSectionInEnglish);
  await page.evaluate(() => window.__mount());
  await page.click("[data-testid=source-github]");
  await page.waitForFunction(() => document.querySelector("[data-testid=github-name]")?.value === "kafe");
  return page;
}

const controls = (page) =>
  page.evaluate(() => {
    const disabled = (id) => document.querySelector(`[data-testid=${id}]`).disabled;
    return {
      push: disabled("github-push"),
      cancel: disabled("github-cancel"),
      token: disabled("github-token"),
      name: disabled("github-name"),
    };
  });
const text = (page, id) => page.$eval(`[data-testid=${id}]`, (node) => node.textContent);

test("a push shows its step while it runs, then the repository, and the token is emptied", async () => {
  const page = await openDialog();
  const token = await page.$eval("[data-testid=github-token]", (input) => ({
    type: input.type,
    autocomplete: input.autocomplete,
    placeholder: input.placeholder,
  }));
  assert.deepEqual(token, { type: "password", autocomplete: "new-password", placeholder: texts.tokenPlaceholder });
  assert.equal((await controls(page)).push, true, "no token yet");

  await page.type("[data-testid=github-token]", "  ghp_abc  ");
  await page.evaluate(() => window.__host.hold("github.push"));
  await page.click("[data-testid=github-push]");
  await page.waitForFunction(() => window.__host.held["github.push"]);
  assert.deepEqual(await controls(page), { push: true, cancel: true, token: true, name: true });
  const [, args] = await page.evaluate(() => window.__host.calls.find(([name]) => name === "github.push"));
  assert.equal(args.token, "ghp_abc");
  assert.equal(args.name, "kafe");

  await page.evaluate((handle) => window.__host.message(handle, { step: "checking" }), args.onStep);
  await page.waitForFunction(
    (wanted) => document.querySelector("[data-testid=github-progress]")?.textContent.startsWith(wanted),
    { timeout: 5000 },
    texts.step.checking,
  );
  assert.match(await text(page, "github-progress"), /\d+ s$/);

  const url = "https://github.com/octo-user/kafe";
  await page.evaluate((answer) => window.__host.held["github.push"].resolve(answer), { url });
  await page.waitForSelector("[data-testid=github-done]");
  assert.equal(await text(page, "github-url"), url);
  assert.equal(await page.$eval("[data-testid=github-token]", (input) => input.value), "");
  assert.equal(await page.$("[data-testid=github-progress]"), null);

  await page.click("[data-testid=github-open]");
  await page.click("[data-testid=github-create-token]");
  const opened = await page.evaluate(() =>
    window.__host.calls.filter(([name]) => name.startsWith("github.open")),
  );
  assert.deepEqual(opened, [["github.openRepository", { url }], ["github.openTokenPage", {}]]);
});

test("a failure shows the host's text and keeps the token until the dialog closes", async () => {
  const page = await openDialog();
  const message = "Your GitHub access token is invalid or lacks permission.";
  await page.evaluate(
    (answer) => (window.__host.answers["github.push"] = () => answer),
    { error: "github-bad-token", message },
  );
  await page.type("[data-testid=github-token]", "ghp_wrong");
  await page.click("[data-testid=github-push]");
  await page.waitForSelector("[data-testid=github-error]");
  assert.equal(await text(page, "github-error"), message);
  assert.equal(await page.$eval("[data-testid=github-token]", (input) => input.value), "ghp_wrong");

  await page.evaluate(() => (window.__host.answers["github.push"] = () => Promise.reject("no product is open")));
  await page.click("[data-testid=github-push]");
  await page.waitForFunction(
    (wanted) => document.querySelector("[data-testid=github-error]")?.textContent === wanted,
    { timeout: 5000 },
    texts.failed,
  );

  await page.click("[data-testid=github-cancel]");
  await page.click("[data-testid=source-github]");
  await page.waitForFunction(() => document.querySelector("[data-testid=github-name]")?.value === "kafe");
  assert.equal(await page.$eval("[data-testid=github-token]", (input) => input.value), "");
  assert.equal(await page.$("[data-testid=github-error]"), null);
});
