import type { ComponentChildren } from "preact";
import { useLayoutEffect } from "preact/hooks";
import { applyFontSize, applyTheme, watchSystemScheme } from "./documentPreferences";
import { LocaleContext, setLocale, translate } from "./i18n";
import { useStore, useStoreSettled } from "./store";

// Applies the stored theme, type size and language to the document and gives
// the language to every text below it. Nothing is drawn before the stored
// preferences arrive, and layout effects apply them before the next frame,
// so the window never flashes the default language or theme.
export function PreferencesProvider({ children }: { children: ComponentChildren }) {
  const { theme, fontSize, locale } = useStore("preferences");
  const settled = useStoreSettled("preferences");

  useLayoutEffect(() => {
    applyTheme(theme);
    if (theme !== "system") return;
    return watchSystemScheme(() => applyTheme("system"));
  }, [theme]);

  useLayoutEffect(() => applyFontSize(fontSize), [fontSize]);

  useLayoutEffect(() => {
    setLocale(locale);
    document.documentElement.lang = locale;
    document.title = translate(locale, "meta.title");
  }, [locale]);

  if (!settled) return null;
  return <LocaleContext.Provider value={locale}>{children}</LocaleContext.Provider>;
}
