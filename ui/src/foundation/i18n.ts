// Texts come from the bundles in resources/i18n; the Turkish one is the
// default and the fallback. A key found in neither shows as the key itself.
// Components read `useT()`, which follows the chosen language; `t` is the
// plain function for places outside the component tree (the crash screen).
import { createContext } from "preact";
import { useContext } from "preact/hooks";
import tr from "../../../resources/i18n/tr.json";
import en from "../../../resources/i18n/en.json";
import type { Locale } from "./store";

type Bundle = { [key: string]: string | string[] | Bundle };
export type Translate = (key: string, values?: Record<string, string | number>) => string;

const bundles: Record<Locale, Bundle> = { tr, en };
let current: Locale = "tr";

export function setLocale(next: Locale): void {
  current = next;
}

// A key is a dot path; "points[1]" picks an entry of a list.
function lookup(bundle: Bundle, key: string): string | undefined {
  let node: unknown = bundle;
  for (const part of key.split(".")) {
    const indexed = /^(.+)\[(\d+)\]$/.exec(part);
    if (typeof node !== "object" || node === null) return undefined;
    node = indexed ? (node as Record<string, unknown[]>)[indexed[1]]?.[Number(indexed[2])] : (node as Bundle)[part];
  }
  return typeof node === "string" ? node : undefined;
}

export function translate(locale: Locale, key: string, values: Record<string, string | number> = {}): string {
  const text = lookup(bundles[locale], key) ?? lookup(bundles.tr, key) ?? key;
  return text.replace(/\{\{(\w+)\}\}/g, (match, name) => (name in values ? String(values[name]) : match));
}

export const t: Translate = (key, values) => translate(current, key, values);

export const LocaleContext = createContext<Locale>("tr");

export function useT(): Translate {
  const locale = useContext(LocaleContext);
  return (key, values) => translate(locale, key, values);
}
