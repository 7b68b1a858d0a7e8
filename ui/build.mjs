// Bundles the view into one HTML page, one script and one style sheet; the
// fonts are inlined into the style sheet so no other file is emitted.
// Usage: node build.mjs --out <folder> [--dev]
import { build } from "esbuild";
import { copyFile, mkdir } from "node:fs/promises";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const outIndex = args.indexOf("--out");
const out = outIndex >= 0 ? path.resolve(args[outIndex + 1]) : path.join(here, "dist");
const dev = args.includes("--dev");

await mkdir(path.join(out, "assets"), { recursive: true });
await build({
  entryPoints: { app: path.join(here, "src/main.tsx") },
  outdir: path.join(out, "assets"),
  bundle: true,
  format: "iife",
  target: "chrome102",
  jsx: "automatic",
  jsxImportSource: "preact",
  minify: !dev,
  sourcemap: dev ? "inline" : false,
  logLevel: "warning",
  loader: { ".json": "json", ".woff2": "dataurl" },
});
await copyFile(path.join(here, "index.html"), path.join(out, "index.html"));
