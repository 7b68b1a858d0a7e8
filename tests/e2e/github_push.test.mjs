// The GitHub dialog of the real executable against the GitHub stand-in and
// Debian's git: a push creates a private repository whose main branch has
// the product's code without its signing keys, "Open on GitHub" reaches the
// desktop's opener, and a second push under the same name reuses the
// repository.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { LumraApp, waitFor } from "./lib/app.mjs";
import { fakeOpener } from "./lib/fake_opener.mjs";
import { GitHubStandIn } from "./lib/github_standin.mjs";
import { seedPublishedProduct, writeProductFiles } from "./lib/state_db.mjs";
import { byTestId } from "./lib/test_ids.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const tr = JSON.parse(readFileSync(path.join(here, "../../resources/i18n/tr.json"), "utf8")).github;
const token = "ghp_e2eStandInToken0123456789";

const files = {
  "index.html": "<!doctype html><title>Kafe</title>",
  "src/App.tsx": "export const App = () => null;",
  "android/debug.keystore": "debug",
  "lumra-signing/upload.jks": "key",
  "android/key.properties": "storePassword=secret",
  ".env.local": "VITE_KEY=secret",
};

describe("the GitHub dialog", () => {
  let github, app, home;
  const page = () => app.page;
  const { textOf, waitForText } = byTestId(page);
  const product = () => path.join(home, "LumraProjects/kafe");

  const filesOnMain = async (name) => {
    const bare = await github.bareRepository(name);
    return execFileSync("git", ["--git-dir", bare, "ls-tree", "-r", "--name-only", "main"], { encoding: "utf8" })
      .trim()
      .split("\n");
  };

  const pushFromDialog = async () => {
    await page().click("[data-testid=source-github]");
    await page().waitForSelector("[data-testid=github-dialog]");
    await page().waitForFunction(() => document.querySelector("[data-testid=github-name]").value === "kafe");
    await page().type("[data-testid=github-token]", token);
    await page().click("[data-testid=github-push]");
    await waitForText("github-url", `${github.origin}/octo-user/kafe`);
  };

  before(async () => {
    github = await GitHubStandIn.start({ token });
    app = await LumraApp.launch({
      env: github.env,
      prepare: (folder) => {
        home = folder;
        seedPublishedProduct(folder);
        writeProductFiles(folder, files);
        return fakeOpener(folder);
      },
    });
    await app.invoke("pipeline.openSavedProduct", { id: "kafe" });
    await page().waitForSelector("[role=tab][data-tab=yours]", { timeout: 15000 });
    await page().click("[role=tab][data-tab=yours]");
  });
  after(async () => {
    await app?.dispose();
    await github?.stop();
  });

  test("a push creates the private repository with the code and without the keys", async () => {
    await pushFromDialog();
    assert.equal(await textOf("github-done"), `${tr.done}${github.origin}/octo-user/kafe${tr.open}`);
    assert.equal(await page().$eval("[data-testid=github-token]", (input) => input.value), "");
    assert.deepEqual(await filesOnMain("kafe"), [".gitignore", "index.html", "src/App.tsx"]);
    assert.ok(!readFileSync(path.join(product(), ".git/config"), "utf8").includes(token));

    await page().click("[data-testid=github-open]");
    await waitFor(async () => existsSync(path.join(home, "opened.txt")), "the opener");
    assert.equal(readFileSync(path.join(home, "opened.txt"), "utf8"), `${github.origin}/octo-user/kafe\n`);
  });

  test("a second push under the same name reuses the repository", async () => {
    await page().click("[data-testid=github-cancel]");
    await page().waitForFunction(() => !document.querySelector("[data-testid=github-dialog]"));
    rmSync(path.join(home, "opened.txt"));
    writeFileSync(path.join(product(), "src/App.tsx"), "export const App = () => 'v2';");

    await pushFromDialog();
    const bare = await github.bareRepository("kafe");
    const shown = execFileSync("git", ["--git-dir", bare, "show", "main:src/App.tsx"], { encoding: "utf8" });
    assert.equal(shown, "export const App = () => 'v2';");
    const requests = await github.requests();
    assert.deepEqual(
      requests.filter((line) => !line.includes(".git/")),
      ["GET /user", "POST /user/repos", "GET /user", "POST /user/repos", "GET /repos/octo-user/kafe"],
    );
  });
});
