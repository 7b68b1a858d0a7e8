// Puts the display preferences on the document root, where the style sheets
// read them: `data-theme` ("light" or "dark") and `data-font-size` (a step name).
import type { FontSize, Theme } from "./store";

const darkScheme = "(prefers-color-scheme: dark)";

export function resolveTheme(theme: Theme): "light" | "dark" {
  if (theme !== "system") return theme;
  return window.matchMedia?.(darkScheme).matches ? "dark" : "light";
}

export function applyTheme(theme: Theme): void {
  document.documentElement.setAttribute("data-theme", resolveTheme(theme));
}

export function applyFontSize(fontSize: FontSize): void {
  document.documentElement.setAttribute("data-font-size", fontSize);
}

// Calls `changed` whenever the operating system switches its colour scheme;
// returns the function that stops listening.
export function watchSystemScheme(changed: () => void): () => void {
  const query = window.matchMedia?.(darkScheme);
  if (!query) return () => {};
  query.addEventListener("change", changed);
  return () => query.removeEventListener("change", changed);
}
