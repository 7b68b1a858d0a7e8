// Debian's chromium, headless, with a throw-away profile, for the tests that
// show a page without the Lumra executable.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import puppeteer from "puppeteer-core";

const chromium = process.env.LUMRA_CHROMIUM ?? "/usr/bin/chromium";

// Answers the browser; `close()` ends it and removes its profile. `extraArgs`
// go to chromium as they stand.
export async function launchChromium(name, extraArgs = []) {
  const profile = mkdtempSync(path.join(tmpdir(), `lumra-${name}-`));
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      `--user-data-dir=${profile}`,
      ...extraArgs,
    ],
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}
