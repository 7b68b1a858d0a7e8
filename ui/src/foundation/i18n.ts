// Texts come from the bundles in resources/i18n; the Turkish one is the
// default and the fallback. A key found in neither shows as the key itself.
import tr from "../../../resources/i18n/tr.json";
import en from "../../../resources/i18n/en.json";

export type Locale = "tr" | "en";
type Bundle = { [key: string]: string | string[] | Bundle };

const bundles: Record<Locale, Bundle> = { tr, en };
let locale: Locale = "tr";

export function setLocale(next: Locale): void {
  locale = next;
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

export function t(key: string, values: Record<string, string | number> = {}): string {
  const text = lookup(bundles[locale], key) ?? lookup(bundles.tr, key) ?? key;
  return text.replace(/\{\{(\w+)\}\}/g, (match, name) => (name in values ? String(values[name]) : match));
}
