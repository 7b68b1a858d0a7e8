// The source archive of a published product through the real executable:
// "Download" on the yours tab packs the product folder into
// <folder>-kaynak.zip without its signing keys, environment files and
// dependencies, and opens the folder.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { LumraApp, waitFor } from "./lib/app.mjs";
import { CloudStandIn } from "./lib/cloud_standin.mjs";
import { fakeOpener } from "./lib/fake_opener.mjs";
import { seedPublishedProduct, writeProductFiles } from "./lib/state_db.mjs";
import { byTestId } from "./lib/test_ids.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const tr = JSON.parse(readFileSync(path.join(here, "../../resources/i18n/tr.json"), "utf8")).build.source;

const files = {
  "index.html": "<!doctype html><title>Kafe</title>",
  "src/App.tsx": "export const App = () => null;",
  "android/debug.keystore": "debug",
  "lumra-signing/upload.jks": "key",
  "android/key.properties": "storePassword=secret",
  ".env.local": "VITE_KEY=secret",
  "node_modules/preact/index.js": "dependency",
};

describe("the source archive", () => {
  let cloud, app, home;
  const page = () => app.page;
  const { waitForText } = byTestId(page);

  before(async () => {
    cloud = await CloudStandIn.start();
    app = await LumraApp.launch({
      env: { LUMRA_CLOUD_BASE_URL: cloud.baseUrl },
      prepare: (folder) => {
        home = folder;
        seedPublishedProduct(folder);
        writeProductFiles(folder, files);
        return fakeOpener(folder);
      },
    });
    await app.invoke("pipeline.openSavedProduct", { id: "kafe" });
  });
  after(async () => {
    await app?.dispose();
    await cloud?.stop();
  });

  test("Download writes the archive without keys, secrets or dependencies and opens the folder", async () => {
    await page().waitForSelector("[role=tab][data-tab=yours]", { timeout: 15000 });
    await page().click("[role=tab][data-tab=yours]");
    await page().click("[data-testid=source-download]");
    await waitForText("source-result", tr.downloaded);

    const product = path.join(home, "LumraProjects/kafe");
    const archive = path.join(product, "kafe-kaynak.zip");
    const names = execFileSync("zipinfo", ["-1", archive], { encoding: "utf8" }).trim().split("\n").sort();
    assert.deepEqual(names, ["android/debug.keystore", "index.html", "src/App.tsx"]);
    assert.equal(execFileSync("unzip", ["-p", archive, "src/App.tsx"], { encoding: "utf8" }), files["src/App.tsx"]);
    await waitFor(async () => existsSync(path.join(home, "opened.txt")), "the opener");
    assert.equal(readFileSync(path.join(home, "opened.txt"), "utf8"), `${product}\n`);
  });
});
