// Writes stores' records into the app's state database in an isolated home
// folder before the start, the way the app keeps them: one {state, version}
// envelope per key.
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import path from "node:path";

export function dataFolder(home) {
  return path.join(home, ".local/share/studio.daxo.lumra");
}

// `records`: storage key → state, for example { "lumra.projects": { projects: [] } }.
export function seedState(home, records) {
  const folder = dataFolder(home);
  mkdirSync(folder, { recursive: true, mode: 0o700 });
  const sql = (text) => `'${text.replaceAll("'", "''")}'`;
  const inserts = Object.entries(records).map(
    ([key, state]) => `INSERT INTO kv VALUES (${sql(key)}, ${sql(JSON.stringify({ state, version: 1 }))});\n`,
  );
  execFileSync("sqlite3", [path.join(folder, "state.db")], {
    input: "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, value TEXT);\n" + inserts.join(""),
  });
}
