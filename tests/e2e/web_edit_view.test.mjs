// The product tab's side of changing the product from the browser, mounted
// alone against a stand-in host: every note of the edit panel goes to the
// host as it came, an address question becomes the dialog whose answer goes
// back by ticket, the button and the line follow the "webEdit" store, and
// the screen stops taking notes once it is gone. No Lumra executable is
// needed.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { waitFor } from "./lib/app.mjs";
import { launchChromium } from "./lib/chromium.mjs";
import { installHost } from "./lib/stand_in_host.mjs";
import { loadComponents, pipelineScreenInEnglish } from "./lib/view_components.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const en = JSON.parse(readFileSync(path.join(here, "../../resources/i18n/en.json"), "utf8"));

const folder = "/home/ayse/LumraProjects/kafe-menu-k3f9";
const pipeline = {
  status: "done",
  idea: "Kafem için bir menü sayfası",
  projectDir: folder,
  currentProjectId: "p1",
  productScreen: {
    header: null,
    proof: { case: "proven", kicker: "build.done.proofKicker", heading: "build.done.heading" },
    testBadge: { text: "build.test.pass", tone: "positive" },
    reviewBadge: { text: "build.review.clean", tone: "positive" },
    reviewNote: null,
    escalation: false,
    networkInvitation: false,
    readiness: { ready: 3, total: 6, percent: 50, steps: [] },
    recentHeals: 0,
    liveAddress: null,
    tabs: [{ tab: "product", attention: false }],
    activeTab: "product",
    cost: "$0.0500",
    changelog: [],
  },
};

let browser;
before(async () => {
  browser = await launchChromium("web-edit-view");
});
after(async () => {
  await browser?.close();
});

const calls = (page, name) =>
  page.evaluate((n) => window.__host.calls.filter(([call]) => call === n).map(([, args]) => args), name);

test("notes go to the host as they came, and an address question is put to the user", async () => {
  const page = await browser.newPage();
  await page.setViewport({ width: 720, height: 480 });
  await page.evaluate(installHost, { pipeline, webEdit: { line: null, openPending: false } });
  await loadComponents(page, pipelineScreenInEnglish);
  await page.evaluate(() => {
    window.__host.answers["webEdit.note"] = ({ note }) =>
      note.includes("address") ? { confirm: { ticket: 7, host: "kafe-menu.lumra.app" } } : null;
    window.__mount();
  });
  await page.waitForSelector("[data-testid=web-edit-open]");
  assert.equal(await page.$eval("[data-testid=web-edit-open]", (b) => b.textContent), en.build.webEdit.open);

  // A missing or mistyped field goes empty: the host decides what that means.
  await page.evaluate(() => window.__host.emit("lumra-web-edit", { id: "a1", note: "make it blue", project: 4 }));
  await waitFor(async () => (await calls(page, "webEdit.note")).length === 1, "the first note at the host");
  assert.deepEqual(await calls(page, "webEdit.note"), [{ id: "a1", note: "make it blue", project: "" }]);
  assert.equal(await page.$("[data-testid=address-warning]"), null);

  await page.evaluate((project) => window.__host.emit("lumra-web-edit", { id: "a2", note: "new address", project }), folder);
  await page.waitForSelector("[data-testid=address-warning]");
  assert.match(await page.$eval("[data-testid=address-warning]", (p) => p.textContent), /kafe-menu\.lumra\.app/);
  await page.click("[data-testid=address-warning-apply]");
  await waitFor(async () => (await calls(page, "webEdit.confirm")).length === 1, "the answer at the host");
  assert.deepEqual(await calls(page, "webEdit.confirm"), [{ ticket: 7, apply: true }]);
  assert.equal(await page.$("[data-testid=address-warning]"), null);

  await page.click("[data-testid=web-edit-open]");
  await waitFor(async () => (await calls(page, "webEdit.open")).length === 1, "the open at the host");
  await page.evaluate(() => window.__host.setStore("webEdit", { line: "build.webEdit.busy", openPending: false }));
  await page.waitForSelector("[data-testid=web-edit-line][role=status]");
  assert.equal(await page.$eval("[data-testid=web-edit-line]", (p) => p.textContent), en.build.webEdit.busy);

  // Once the product screen is gone, notes are no longer taken.
  await page.evaluate((state) => window.__host.setStore("pipeline", { ...state, status: "building" }), pipeline);
  await page.waitForFunction(() => !document.querySelector("[data-testid=product-screen]"));
  await page.evaluate(() => window.__host.emit("lumra-web-edit", { id: "a3", note: "make it red", project: "" }));
  await new Promise((resolve) => setTimeout(resolve, 300));
  assert.equal((await calls(page, "webEdit.note")).length, 2);
  await page.close();
});
