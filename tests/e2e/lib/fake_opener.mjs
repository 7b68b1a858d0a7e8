// A desktop opener (xdg-open) in a test's home that records what it was
// asked to open in <home>/opened.txt, one argument a line, written whole.
import { chmodSync, mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";

// Answers the environment that puts it first on PATH.
export function fakeOpener(home) {
  const bin = path.join(home, "fake-bin");
  mkdirSync(bin, { recursive: true });
  const opener = path.join(bin, "xdg-open");
  writeFileSync(
    opener,
    `#!/bin/sh\nprintf '%s\\n' "$@" > "${home}/opened.tmp" && mv "${home}/opened.tmp" "${home}/opened.txt"\n`,
  );
  chmodSync(opener, 0o755);
  return { PATH: `${bin}:${process.env.PATH}` };
}
