// The home screen's product list, read from a registry laid into the state
// database before the start, in both languages; the similar-idea check and
// the similar-idea box.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { LumraApp } from "./lib/app.mjs";
import { seedState } from "./lib/state_db.mjs";
import { loadComponents } from "./lib/view_components.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const bundle = (locale) => JSON.parse(readFileSync(path.join(here, "../../resources/i18n", `${locale}.json`), "utf8"));
const texts = { tr: bundle("tr"), en: bundle("en") };

const created = Date.UTC(2026, 9, 14, 12); // 14 October 2026
const record = (fields) => ({ projectDir: `/tmp/LumraProjects/${fields.id}`, createdAt: created, ...fields });
// Newest first, as the registry keeps them.
const registry = [
  record({ id: "draft-new", idea: "Kafe menü sitesi. Fiyatlar da görünsün", testStatus: "fail" }),
  record({ id: "live-stale", idea: "randevu", deployUrl: "https://berber-randevu-1a2b3c4d.lumra.app", deployStale: true }),
  record({ id: "draft-old", idea: "online randevu sayfası" }),
  record({ id: "live", idea: "Kuaför sitesi", deployUrl: "https://kuaf.lumra.app/giris" }),
];

// The registry laid into the app's database, with the usage policy accepted.
function seedRegistry(home, records) {
  seedState(home, {
    "lumra.aup": { acceptedVersion: "2026-06-04" },
    "lumra.projects": { projects: records },
  });
  return {};
}

// Each card's lines as written (before any styling), its date apart.
const cards = (page) =>
  page.$$eval("[data-testid=project-card]", (all) =>
    all.map((card) => {
      const lines = [...card.querySelector(".project-card__open").children];
      return {
        id: card.dataset.projectId,
        text: lines.filter((line) => !line.matches(".project-card__date")).map((line) => line.textContent),
        date: card.querySelector(".project-card__date")?.textContent,
        remove: card.querySelector(".project-card__remove").getAttribute("aria-label"),
      };
    }),
  );

describe("home-screen product list", () => {
  let app;
  before(async () => {
    app = await LumraApp.launch({ prepare: (home) => seedRegistry(home, registry) });
  });
  after(async () => app?.dispose());

  test("live products come first; each card shows its badge, name, state, date and action in the chosen language", async () => {
    const { page } = app;
    await page.waitForSelector("[data-testid=project-list]");
    for (const [locale, month] of [["tr", "Eki"], ["en", "Oct"]]) {
      await page.select(".preferences-bar__language", locale);
      await page.waitForFunction((l) => document.documentElement.lang === l, {}, locale);
      const p = texts[locale].build.projects;
      const listText = await page.$eval("[data-testid=project-list]", (list) => list.innerText);
      assert.ok(listText.includes(p.heading) && listText.includes(p.newAppHint), listText);

      const shown = await cards(page);
      const date = shown[0].date;
      assert.ok(date.includes(month) && date.includes("14") && date.includes("2026"), `date in ${locale}: ${date}`);
      assert.deepEqual(
        shown.map((card) => card.date),
        shown.map(() => date),
      );
      const withoutDate = shown.map(({ date: _, ...card }) => card);
      assert.deepEqual(withoutDate, [
        {
          id: "live-stale",
          text: [p.published, "berber randevu", `berber-randevu-1a2b3c4d.lumra.app · ${p.staleShort}`, p.update],
          remove: p.remove,
        },
        { id: "live", text: [p.published, "Kuaför sitesi", "kuaf.lumra.app", p.update], remove: p.remove },
        { id: "draft-new", text: [p.draft, "Kafe menü sitesi", p.testFail, p.openEdit], remove: p.remove },
        { id: "draft-old", text: [p.draft, "online randevu sayfası", p.openEdit], remove: p.remove },
      ]);
    }
  });

  test("a new idea close to an earlier one finds it; an unrelated idea finds nothing", async () => {
    const match = await app.invoke("projects.findSimilar", { idea: "Online randevu sayfasi!" });
    assert.equal(match.id, "draft-old");
    assert.equal(match.idea, "online randevu sayfası");
    assert.ok(match.score >= 0.3 && match.score <= 1, String(match.score));
    assert.equal(await app.invoke("projects.findSimilar", { idea: "uzay oyunu" }), null);
  });

  test("the view's snapshot names each product and removing an unknown id is refused", async () => {
    const { projects } = await app.invoke("store.snapshot", { name: "projects" });
    assert.deepEqual(
      projects.map((p) => [p.id, p.displayName]),
      [
        ["draft-new", "Kafe menü sitesi"],
        ["live-stale", "berber randevu"],
        ["draft-old", "online randevu sayfası"],
        ["live", "Kuaför sitesi"],
      ],
    );
    await assert.rejects(app.invoke("projects.remove", { id: "missing" }), /missing/);
  });
});

describe("an empty registry", () => {
  let app;
  before(async () => {
    app = await LumraApp.launch({ prepare: (home) => seedRegistry(home, []) });
  });
  after(async () => app?.dispose());

  test("shows no list and never reports a similar idea", async () => {
    await app.page.waitForSelector("[data-testid=build-screen]");
    assert.equal(await app.page.$("[data-testid=project-list]"), null);
    assert.equal(await app.invoke("projects.findSimilar", { idea: "online randevu sayfası" }), null);
  });
});

describe("similar-idea box", () => {
  let app;
  before(async () => {
    app = await LumraApp.launch();
    await loadComponents(app.page, {
      stdin: {
        contents: `
          import { h, render } from "preact";
          import { LocaleContext } from "../foundation/i18n";
          import { SimilarIdeaBox } from "./SimilarIdeaBox";
          window.__similar = (locale, idea) => {
            const host = document.createElement("div");
            document.body.appendChild(host);
            window.__pressed = [];
            const press = (name) => () => window.__pressed.push(name);
            render(h(LocaleContext.Provider, { value: locale },
              h(SimilarIdeaBox, { idea, onImprove: press("improve"), onCreateNew: press("createNew") })), host);
            return host;
          };`,
        resolveDir: path.join(here, "../../ui/src/workspace"),
        loader: "tsx",
      },
    });
  });
  after(async () => app?.dispose());

  test("shows the earlier idea cut to 90 characters and hands each button to its callback", async () => {
    const { page } = app;
    const long = "ğ".repeat(89) + "çö uzun";
    for (const [locale, idea, quoted] of [
      ["en", long, `“${"ğ".repeat(89)}ç…”`],
      ["tr", "kısa fikir", "“kısa fikir”"],
    ]) {
      const s = texts[locale].similar;
      const shown = await page.evaluate((l, i) => {
        const host = window.__similar(l, i);
        const lines = [...host.querySelectorAll("p, button")].map((e) => e.textContent);
        for (const button of host.querySelectorAll("button")) button.click();
        host.remove();
        return { lines, pressed: window.__pressed };
      }, locale, idea);
      assert.deepEqual(shown.lines, [s.title, quoted, s.body, s.improve, s.createNew]);
      assert.deepEqual(shown.pressed, ["improve", "createNew"]);
    }
  });
});
