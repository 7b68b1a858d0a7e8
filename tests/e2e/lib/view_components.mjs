// Bundles view components for a test (the same esbuild and Preact the view
// uses) and runs the bundle in the page, so a test can mount a component
// on its own. `entry` is esbuild's `entryPoints` or `stdin` option.
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const ui = path.resolve(here, "../../../ui");

export async function loadComponents(page, entry) {
  const { build } = await import(path.join(ui, "node_modules/esbuild/lib/main.js"));
  const bundled = await build({
    ...entry,
    bundle: true,
    write: false,
    format: "iife",
    jsx: "automatic",
    jsxImportSource: "preact",
    nodePaths: [path.join(ui, "node_modules")],
    loader: { ".css": "empty" },
    logLevel: "error",
  });
  await page.evaluate(bundled.outputFiles[0].text);
}

// The whole pipeline screen in English, as `loadComponents`' entry; the test
// mounts it with `window.__mount()` once its stand-in host is installed.
export const pipelineScreenInEnglish = {
  stdin: {
    contents: `
      import { h, render } from "preact";
      import { PipelineScreen } from "./pipeline/PipelineScreen";
      import { LocaleContext } from "./foundation/i18n";
      const root = document.body.appendChild(document.createElement("div"));
      window.__mount = () => render(h(LocaleContext.Provider, { value: "en" }, h(PipelineScreen, {})), root);`,
    resolveDir: path.join(ui, "src"),
    loader: "tsx",
  },
};
