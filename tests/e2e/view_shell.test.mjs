// The view shell in the real window: first screen, preferences bar, language,
// theme and type size on the document root, the crash screen, and the shared
// Markdown and dialog components.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { LumraApp } from "./lib/app.mjs";
import { loadComponents } from "./lib/view_components.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const bundle = (locale) => JSON.parse(readFileSync(path.join(here, "../../resources/i18n", `${locale}.json`), "utf8"));
const tr = bundle("tr");
const en = bundle("en");

const rootAttribute = (page, name) => page.evaluate((n) => document.documentElement.getAttribute(n), name);
// Waits until the root element's attribute has the value, then answers it.
const rootBecomes = async (page, name, value) => {
  await page
    .waitForFunction((n, v) => document.documentElement.getAttribute(n) === v, { timeout: 2000 }, name, value)
    .catch(() => {});
  return rootAttribute(page, name);
};
// Lets the view settle after a click, so a change that should not happen would have.
const settle = () => new Promise((resolve) => setTimeout(resolve, 200));
const visibleText = (page) => page.evaluate(() => document.body.innerText);
const labels = (page) =>
  page.$$eval("[aria-label], [title]", (all) => all.flatMap((e) => [e.getAttribute("aria-label"), e.title]).filter(Boolean));

// Opens the page afresh with the preferences at their defaults.
async function freshPage(page, query = "") {
  await page.goto(`lumra-app://main/${query}`);
  await page.waitForSelector("[data-testid=preferences-bar]");
  await page.click('[data-theme-option="system"]');
  await page.click('[data-font-step="reset"]');
  await page.select(".preferences-bar__language", "tr");
  await rootBecomes(page, "lang", "tr");
}

describe("view shell", () => {
  let app;
  before(async () => {
    app = await LumraApp.launch();
  });
  after(async () => app?.dispose());

  test("the usage policy comes first with the preferences bar; accepting shows the build screen and footer", async () => {
    const { page } = app;
    await freshPage(page);
    await page.waitForSelector("[data-testid=usage-policy]");
    assert.equal(await page.$("[data-testid=build-screen]"), null);
    assert.equal(await page.$eval("h1", (h) => h.textContent), tr.aup.title);
    assert.equal(await page.title(), "Lumra");

    await page.click("[data-testid=usage-policy] button");
    await page.waitForSelector("[data-testid=build-screen]");
    assert.equal(await page.$("[data-testid=usage-policy]"), null);
    assert.ok((await visibleText(page)).includes(tr.build.title));
    await page.waitForFunction(() => document.querySelector("[data-testid=footer]").textContent.includes(" · v"));
    assert.equal(await page.$eval("[data-testid=footer]", (f) => f.textContent), `${tr.footer.phase} · v0.8.14`);
  });

  test("switching the language changes every visible text and the document language at once", async () => {
    const { page } = app;
    await freshPage(page);
    // The policy was accepted above, and the host keeps that: the build screen shows.
    await page.waitForSelector("[data-testid=build-screen]");
    const turkish = [tr.build.title, tr.build.intro, tr.footer.phase];
    const english = [en.build.title, en.build.intro, en.footer.phase];
    const turkishLabels = [tr.preferences.theme.light, tr.preferences.fontSize.increase, tr.preferences.locale.label];
    const englishLabels = [en.preferences.theme.light, en.preferences.fontSize.increase, en.preferences.locale.label];

    let text = await visibleText(page);
    for (const line of turkish) assert.ok(text.includes(line), `Turkish text shown: ${line}`);
    assert.equal(await rootAttribute(page, "lang"), "tr");

    await page.select(".preferences-bar__language", "en");
    assert.equal(await rootBecomes(page, "lang", "en"), "en");
    text = await visibleText(page);
    for (const line of english) assert.ok(text.includes(line), `English text shown: ${line}`);
    for (const line of turkish) assert.ok(!text.includes(line), `Turkish text gone: ${line}`);
    const shownLabels = await labels(page);
    for (const label of englishLabels) assert.ok(shownLabels.includes(label), `English label: ${label}`);
    for (const label of turkishLabels) assert.ok(!shownLabels.includes(label), `Turkish label gone: ${label}`);
    assert.equal(await page.title(), en.meta.title);
    assert.deepEqual(await page.$$eval(".preferences-bar__language option", (o) => o.map((x) => x.textContent)), [
      "Türkçe",
      "English",
    ]);

    await page.select(".preferences-bar__language", "tr");
    await rootBecomes(page, "lang", "tr");
    text = await visibleText(page);
    for (const line of turkish) assert.ok(text.includes(line), `Turkish text back: ${line}`);
  });

  test("the theme buttons set data-theme; system follows the operating system until a theme is chosen", async () => {
    const { page } = app;
    await freshPage(page);
    const pressed = () => page.$$eval("[data-theme-option]", (all) => all.map((b) => b.getAttribute("aria-pressed")));

    await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "light" }]);
    assert.equal(await rootBecomes(page, "data-theme", "light"), "light");
    assert.deepEqual(await pressed(), ["false", "false", "true"]);
    await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "dark" }]);
    assert.equal(await rootBecomes(page, "data-theme", "dark"), "dark");

    await page.click('[data-theme-option="light"]');
    assert.equal(await rootBecomes(page, "data-theme", "light"), "light");
    assert.deepEqual(await pressed(), ["true", "false", "false"]);
    await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "light" }]);
    await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "dark" }]);
    await settle();
    assert.equal(await rootAttribute(page, "data-theme"), "light");

    await page.click('[data-theme-option="dark"]');
    assert.equal(await rootBecomes(page, "data-theme", "dark"), "dark");
    const canvas = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    assert.equal(canvas, "rgb(26, 24, 22)");
    await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "light" }]);
    await settle();
    assert.equal(await rootAttribute(page, "data-theme"), "dark");
    await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "" }]);
  });

  test("A− and A+ walk the seven steps and stop at the ends; A returns to md", async () => {
    const { page } = app;
    await freshPage(page);
    const state = () =>
      page.evaluate(() => ({
        step: document.documentElement.dataset.fontSize,
        px: getComputedStyle(document.documentElement).fontSize,
        smaller: document.querySelector('[data-font-step="decrease"]').disabled,
        larger: document.querySelector('[data-font-step="increase"]').disabled,
        tooltip: document.querySelector('[data-font-step="reset"]').title,
      }));

    const press = async (which, expected) => {
      await page.click(`[data-font-step="${which}"]`);
      await rootBecomes(page, "data-font-size", expected);
    };

    assert.deepEqual(await state(), { step: "md", px: "18px", smaller: false, larger: false, tooltip: "Yazı boyutu · 3/7" });
    await press("decrease", "sm");
    await press("decrease", "xs");
    assert.deepEqual(await state(), { step: "xs", px: "14px", smaller: true, larger: false, tooltip: "Yazı boyutu · 1/7" });
    await press("reset", "md");
    assert.equal((await state()).step, "md");
    const sizes = [];
    for (const step of ["lg", "xl", "2xl", "3xl"]) {
      await press("increase", step);
      sizes.push((await state()).px);
    }
    assert.deepEqual(sizes, ["21px", "24px", "28px", "32px"]);
    assert.deepEqual(await state(), { step: "3xl", px: "32px", smaller: false, larger: true, tooltip: "Yazı boyutu · 7/7" });
    await press("reset", "md");
    assert.equal((await state()).step, "md");
  });

  test("a rendering failure shows the crash screen, and Restart brings the interface back", async () => {
    const { page } = app;
    const errors = [];
    const listen = (message) => message.type() === "error" && errors.push(message.text());
    page.on("console", listen);
    try {
      await freshPage(page, "?crash-test");
      await page.select(".preferences-bar__language", "en");
      await rootBecomes(page, "lang", "en");
      await page.evaluate(() => window.dispatchEvent(new Event("lumra-crash-test")));
      await page.waitForSelector("[data-testid=crash]");
      assert.equal(await page.$("[data-testid=preferences-bar]"), null);
      assert.equal(await page.$eval("[data-testid=crash]", (c) => c.getAttribute("role")), "alert");
      const text = await visibleText(page);
      for (const line of [en.crash.title, en.crash.body, en.crash.restart]) assert.ok(text.includes(line), line);
      assert.ok(errors.some((line) => line.startsWith("[lumra] UI crash:")), errors.join("\n"));

      await Promise.all([page.waitForNavigation(), page.click("[data-testid=crash] button")]);
      await page.waitForSelector("[data-testid=preferences-bar]");
      assert.equal(await page.$("[data-testid=crash]"), null);
    } finally {
      page.off("console", listen);
    }
  });

  test("without ?crash-test the crash event does nothing", async () => {
    const { page } = app;
    await freshPage(page);
    await page.evaluate(() => window.dispatchEvent(new Event("lumra-crash-test")));
    await settle();
    assert.equal(await page.$("[data-testid=crash]"), null);
  });
});

describe("shared view components", () => {
  let app;
  before(async () => {
    app = await LumraApp.launch();
    await loadComponents(app.page, { entryPoints: [path.join(here, "fixtures/view_components.tsx")] });
  });
  after(async () => app?.dispose());

  const markdown = (text) => app.page.evaluate((t) => window.__components.markdown(t), text);

  test("Markdown blocks and inline spans render as structure", async () => {
    const cases = [
      ["# One\n## Two\n### Three\n#### Four", "<h1>One</h1><h2>Two</h2><h3>Three</h3><p>#### Four</p>"],
      ["first line\nsecond line\n\nnext", "<p>first line second line</p><p>next</p>"],
      ["- a\n* b\n\n---\n-not a bullet", "<ul><li>a</li><li>b</li></ul><hr><p>-not a bullet</p>"],
      ["```\n# not a heading\n  kept\n```\nafter", "<pre><code># not a heading\n  kept</code></pre><p>after</p>"],
      ["**bold** and *it* and `co*de*`", "<p><strong>bold</strong> and <em>it</em> and <code>co*de*</code></p>"],
      ["**bold *inner* more**", "<p><strong>bold <em>inner</em> more</strong></p>"],
    ];
    for (const [input, html] of cases) assert.equal(await markdown(input), `<div class="markdown">${html}</div>`, input);
  });

  test("Markdown never turns text into markup and links only http and https", async () => {
    assert.equal(
      await markdown("<img src=x onerror=alert(1)> <b>hi</b>"),
      '<div class="markdown"><p>&lt;img src=x onerror=alert(1)&gt; &lt;b&gt;hi&lt;/b&gt;</p></div>',
    );
    assert.equal(
      await markdown("[site](https://example.com/a) [bad](javascript:alert(1)) [file](file:///etc/passwd)"),
      '<div class="markdown"><p><a href="https://example.com/a" rel="noopener noreferrer">site</a>' +
        " [bad](javascript:alert(1)) [file](file:///etc/passwd)</p></div>",
    );
  });

  test("the dialog traps Tab, closes on Escape and hands focus back", async () => {
    const { page } = app;
    await page.evaluate(() => window.__components.openModal());
    const focused = () => page.evaluate(() => document.activeElement.id || document.activeElement.className);
    assert.equal(await focused(), "first");
    await page.keyboard.press("Tab");
    assert.equal(await focused(), "last");
    await page.keyboard.press("Tab");
    assert.equal(await focused(), "modal__close");
    await page.keyboard.press("Tab");
    assert.equal(await focused(), "first");
    await page.keyboard.down("Shift");
    await page.keyboard.press("Tab");
    await page.keyboard.up("Shift");
    assert.equal(await focused(), "modal__close");
    await page.keyboard.press("Escape");
    assert.equal(await page.evaluate(() => window.__modalClosed), true);
    assert.equal(await page.$("[role=dialog]"), null);
    assert.equal(await focused(), "opener");

    // With the focus fallen to the page (a button that disabled itself),
    // Escape still closes it.
    await page.evaluate(() => {
      window.__modalClosed = false;
      window.__components.openModal();
      document.activeElement.blur();
    });
    await page.keyboard.press("Escape");
    assert.equal(await page.evaluate(() => window.__modalClosed), true);
    assert.equal(await page.$("[role=dialog]"), null);
  });
});

describe("preferences across a restart", () => {
  test("theme, type size, language and the accepted policy come back after a restart", async () => {
    const first = await LumraApp.launch({ keepHome: true });
    try {
      await first.page.waitForSelector("[data-testid=usage-policy]");
      await first.page.click("[data-testid=usage-policy] button");
      await first.page.click('[data-theme-option="dark"]');
      await first.page.click('[data-font-step="increase"]');
      await first.page.select(".preferences-bar__language", "en");
      await rootBecomes(first.page, "lang", "en");
      first.page.evaluate(() => window.close()).catch(() => {});
      await first.exited;
    } finally {
      await first.dispose();
    }
    const second = await LumraApp.launch({ home: first.home });
    try {
      await second.page.waitForSelector("[data-testid=build-screen]");
      assert.equal(await rootAttribute(second.page, "data-theme"), "dark");
      assert.equal(await rootAttribute(second.page, "data-font-size"), "lg");
      assert.equal(await rootAttribute(second.page, "lang"), "en");
      assert.ok((await visibleText(second.page)).includes(en.build.title));
    } finally {
      await second.dispose();
    }
  });
});
