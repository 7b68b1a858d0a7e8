// The Android package of a finished PWA product through the real executable,
// with a stand-in `claude` on PATH that writes what the prompt asks for,
// stand-in `java` and `jarsigner`, and the stand-in SDK folder: the test
// package ends ready and its folder is opened; a bundle found unsigned is
// deleted and its text shown.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { chmodSync, existsSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { LumraApp, waitFor } from "./lib/app.mjs";
import { CloudStandIn } from "./lib/cloud_standin.mjs";
import { fakeOpener } from "./lib/fake_opener.mjs";
import { seedPublishedProduct } from "./lib/state_db.mjs";
import { byTestId } from "./lib/test_ids.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const tr = JSON.parse(readFileSync(path.join(here, "../../resources/i18n/tr.json"), "utf8")).build.native;
const trErrors = JSON.parse(readFileSync(path.join(here, "../../resources/errors/tr.json"), "utf8")).codes;

const apk = "android/app/build/outputs/apk/debug/app-debug.apk";
const aab = "android/app/build/outputs/bundle/release/app-release.aab";

function script(bin, name, body) {
  const file = path.join(bin, name);
  writeFileSync(file, `#!/bin/sh\n${body}\n`);
  chmodSync(file, 0o755);
}

describe("the Android package", () => {
  let cloud, app, home;
  const page = () => app.page;
  const { waitForText } = byTestId(page);

  before(async () => {
    cloud = await CloudStandIn.start();
    app = await LumraApp.launch({
      env: { LUMRA_CLOUD_BASE_URL: cloud.baseUrl, ANDROID_HOME: path.join(here, "../fakes/android/sdk") },
      prepare: (folder) => {
        home = folder;
        seedPublishedProduct(folder, { isPwa: true });
        const env = fakeOpener(folder);
        const bin = path.join(folder, "fake-bin");
        script(bin, "java", `echo 'openjdk version "17.0.2" 2022-01-18' >&2`);
        script(bin, "jarsigner", "echo 'jar is unsigned.'");
        const result = JSON.stringify({ type: "result", subtype: "success", is_error: false, result: "Hazır.", total_cost_usd: 0.1, num_turns: 2 });
        script(
          bin,
          "claude",
          // Only an agent run (-p) packages; the version checks are answered.
          `[ "$1" = -p ] || { echo '2.1.0 (Claude Code)'; exit 0; }\n` +
            `prompt=$(cat)\ncase "$prompt" in *bundleRelease*) out=${aab};; *) out=${apk};; esac\n` +
            `mkdir -p "$(dirname "$out")" && echo package > "$out"\necho '${result}'`,
        );
        return env;
      },
    });
    await app.invoke("pipeline.openSavedProduct", { id: "kafe" });
  });
  after(async () => {
    await app?.dispose();
    await cloud?.stop();
  });

  test("the test package ends ready and its folder is opened", async () => {
    await page().waitForSelector("[role=tab][data-tab=grow]", { timeout: 15000 });
    await page().click("[role=tab][data-tab=grow]");
    await page().click("[data-testid=native-apk]");
    await waitForText("native-ready", tr.readyApk);

    const product = path.join(home, "LumraProjects/kafe");
    assert.ok(existsSync(path.join(product, apk)));
    await waitFor(async () => existsSync(path.join(home, "opened.txt")), "the opener");
    assert.equal(readFileSync(path.join(home, "opened.txt"), "utf8"), `${path.dirname(path.join(product, apk))}\n`);
    assert.match(readFileSync(path.join(product, ".lumra-appid"), "utf8"), /^dev\.lumra\.kafemensitesi\.u[0-9a-f]{16}\n$/);
  });

  test("a bundle found unsigned is deleted and said so", async () => {
    await page().click("[data-testid=native-aab]");
    await waitForText("native-error", trErrors["android-unsigned"]);
    assert.equal(existsSync(path.join(home, "LumraProjects/kafe", aab)), false);
  });
});
