// The host's file, credential and toolchain commands through the real executable.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { chmodSync, existsSync, mkdirSync, readFileSync, statSync, symlinkSync, writeFileSync } from "node:fs";
import path from "node:path";
import { LumraApp, waitFor } from "./lib/app.mjs";

function script(file, body) {
  mkdirSync(path.dirname(file), { recursive: true });
  writeFileSync(file, `#!/bin/sh\n${body}\n`);
  chmodSync(file, 0o755);
}

describe("host services", () => {
  let app, home, fakeBin;
  before(async () => {
    app = await LumraApp.launch({
      env: { ANDROID_HOME: "", ANDROID_SDK_ROOT: "" },
      prepare: (folder) => {
        home = folder;
        fakeBin = path.join(folder, "fake-bin");
        // The opener records what it was asked to open, and only then shows
        // the record, so the test never reads it half written.
        script(
          path.join(fakeBin, "xdg-open"),
          `printf '%s\\n' "$@" > "${folder}/opened.tmp" && mv "${folder}/opened.tmp" "${folder}/opened.txt"`,
        );
        // npm "installs" the CLI into the prefix it is given.
        script(
          path.join(fakeBin, "npm"),
          `printf '%s\\n' "$@" > "${folder}/npm-args.txt"; mkdir -p "$4/bin"; printf '#!/bin/sh\\necho 9.9.9' > "$4/bin/claude"; chmod +x "$4/bin/claude"; echo installed`,
        );
        return { PATH: `${fakeBin}:${process.env.PATH}` };
      },
    });
  });
  after(async () => app?.dispose());

  test("the products root and a copy inside it", async () => {
    const base = await app.invoke("lumra_projects_base", {});
    assert.equal(base, path.join(home, "LumraProjects"));
    mkdirSync(path.join(base, "urun"), { recursive: true });
    writeFileSync(path.join(home, "logo.png"), "png-bytes");
    await app.invoke("copy_file", { src: path.join(home, "logo.png"), dest: path.join(base, "urun", "logo.png") });
    assert.equal(readFileSync(path.join(base, "urun", "logo.png"), "utf8"), "png-bytes");

    // A link inside the root that points outside is never written through.
    symlinkSync(path.join(home, "outside.txt"), path.join(base, "urun", "trap.png"));
    const refused = await app
      .invoke("copy_file", { src: path.join(home, "logo.png"), dest: path.join(base, "urun", "trap.png") })
      .then(() => "copied", (error) => error);
    assert.match(refused, /^Güvenlik: /);
    assert.equal(existsSync(path.join(home, "outside.txt")), false);
  });

  test("open_path hands the canonical folder to the opener", async () => {
    const base = await app.invoke("lumra_projects_base", {});
    mkdirSync(path.join(base, "acik"), { recursive: true });
    await app.invoke("open_path", { path: path.join(base, "acik", "..", "acik") });
    await waitFor(async () => existsSync(path.join(home, "opened.txt")), "the opener");
    assert.equal(readFileSync(path.join(home, "opened.txt"), "utf8"), `${path.join(base, "acik")}\n`);
    const refused = await app.invoke("open_path", { path: "/etc" }).then(() => "opened", (error) => error);
    assert.equal(refused, "Güvenlik: '/etc' LumraProjects dışında.");
  });

  test("credentials survive a round trip in a private file; the page learns only whether one is stored", async () => {
    assert.deepEqual(await app.invoke("anthropic_key_status", {}), { stored: false });
    await app.invoke("anthropic_key_set", { key: "  sk-ant-secret  " });
    assert.deepEqual(await app.invoke("anthropic_key_status", {}), { stored: true });
    const file = path.join(home, ".local/share/studio.daxo.lumra/anthropic.key");
    assert.equal(readFileSync(file, "utf8"), "sk-ant-secret");
    assert.equal(statSync(file).mode & 0o777, 0o600);
    assert.equal(statSync(path.dirname(file)).mode & 0o777, 0o700);
    assert.deepEqual(await app.invoke("lumra_token_status", {}), { stored: false });
    // No command hands a stored secret to the page.
    for (const read of ["anthropic_key_get", "lumra_token_get"]) {
      const refused = await app.invoke(read, {}).then(() => "answered", (error) => error);
      assert.equal(refused, `unknown command '${read}'`);
    }
    await app.invoke("anthropic_key_clear", {});
    await app.invoke("anthropic_key_clear", {});
    assert.deepEqual(await app.invoke("anthropic_key_status", {}), { stored: false });
    const storage = await app.page.evaluate(() => JSON.stringify(localStorage));
    assert.equal(storage.includes("sk-ant-secret"), false);
  });

  test("toolchain: environment, Android SDK and the Claude Code install", async () => {
    assert.equal(await app.invoke("read_env", { name: "PATH" }), null);
    assert.equal(await app.invoke("read_env", { name: "ANDROID_HOME" }), null);
    assert.equal(await app.invoke("detect_android_sdk", {}), null);

    const result = await app.invoke("install_claude_code", {});
    assert.equal(result.code, 0);
    assert.match(result.stdout, /installed/);
    const args = readFileSync(path.join(home, "npm-args.txt"), "utf8").trim().split("\n");
    assert.ok(args.includes(path.join(home, ".local")));
    assert.ok(args.some((arg) => /^@anthropic-ai\/claude-code@\d+\.\d+\.\d+$/.test(arg)));
    // What the installer placed is what a later run of "claude" finds.
    const version = await app.invoke("exec", { program: "claude", args: ["--version"] });
    assert.equal(version.stdout.trim(), "9.9.9");
  });
});
