// Writes stores' records into the app's state database in an isolated home
// folder before the start, the way the app keeps them: one {state, version}
// envelope per key.
import { execFileSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";

export function dataFolder(home) {
  return path.join(home, ".local/share/studio.daxo.lumra");
}

// `values`: storage key → the text kept under it, as it is.
export function seedValues(home, values) {
  const folder = dataFolder(home);
  mkdirSync(folder, { recursive: true, mode: 0o700 });
  const sql = (text) => `'${text.replaceAll("'", "''")}'`;
  const inserts = Object.entries(values).map(([key, text]) => `INSERT INTO kv VALUES (${sql(key)}, ${sql(text)});\n`);
  execFileSync("sqlite3", [path.join(folder, "state.db")], {
    input: "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, value TEXT);\n" + inserts.join(""),
  });
}

// `records`: storage key → state, for example { "lumra.projects": { projects: [] } }.
export function seedState(home, records) {
  seedValues(
    home,
    Object.fromEntries(
      Object.entries(records).map(([key, state]) => [key, JSON.stringify({ state, version: 1 })]),
    ),
  );
}

// A signed-in user (token "tok-e2e") who accepted the usage policy and owns
// one finished product "kafe" in ~/LumraProjects/kafe, published at
// https://kafe.localhost/; `record` adds to or replaces its fields.
export function seedPublishedProduct(home, record = {}) {
  const product = path.join(home, "LumraProjects", "kafe");
  mkdirSync(product, { recursive: true });
  seedState(home, {
    "lumra.aup": { acceptedVersion: "2026-06-04" },
    "lumra.projects": {
      projects: [
        {
          id: "kafe",
          idea: "Kafe menü sitesi",
          projectDir: product,
          createdAt: Date.UTC(2026, 10, 2),
          deployUrl: "https://kafe.localhost/",
          ...record,
        },
      ],
    },
  });
  writeFileSync(path.join(dataFolder(home), "lumra.token"), "tok-e2e\n", { mode: 0o600 });
}

// Writes `files` (path relative to the product folder → content) into the
// seeded product "kafe".
export function writeProductFiles(home, files) {
  for (const [name, content] of Object.entries(files)) {
    const file = path.join(home, "LumraProjects/kafe", name);
    mkdirSync(path.dirname(file), { recursive: true });
    writeFileSync(file, content);
  }
}
