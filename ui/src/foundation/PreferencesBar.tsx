import { preferences } from "./actions";
import { useT } from "./i18n";
import { ThemeGlyph } from "./ThemeGlyph";
import { fontSizes, type Locale, type Theme, useStore } from "./store";
import "./preferences-bar.css";

const themes: Theme[] = ["light", "dark", "system"];
const languages: { locale: Locale; name: string }[] = [
  { locale: "tr", name: "Türkçe" },
  { locale: "en", name: "English" },
];

// The small cluster at the bottom-right corner: theme, type size, language.
export function PreferencesBar() {
  const t = useT();
  const { theme, fontSize, locale } = useStore("preferences");
  const step = fontSizes.indexOf(fontSize);

  return (
    <div class="preferences-bar" data-testid="preferences-bar">
      <div class="preferences-bar__group" role="group" aria-label={t("preferences.theme.toggle")}>
        {themes.map((option) => (
          <button
            key={option}
            type="button"
            class="preferences-bar__button"
            data-theme-option={option}
            aria-pressed={theme === option}
            aria-label={t(`preferences.theme.${option}`)}
            title={t(`preferences.theme.${option}`)}
            onClick={() => preferences.setTheme(option)}
          >
            <ThemeGlyph theme={option} />
          </button>
        ))}
      </div>
      <div class="preferences-bar__group" role="group" aria-label={t("preferences.fontSize.label")}>
        <button
          type="button"
          class="preferences-bar__button"
          data-font-step="decrease"
          aria-label={t("preferences.fontSize.decrease")}
          title={t("preferences.fontSize.decrease")}
          disabled={step === 0}
          onClick={() => preferences.setFontSize(fontSizes[step - 1])}
        >
          A−
        </button>
        <button
          type="button"
          class="preferences-bar__button"
          data-font-step="reset"
          aria-label={t("preferences.fontSize.reset")}
          title={`${t("preferences.fontSize.label")} · ${step + 1}/${fontSizes.length}`}
          onClick={() => preferences.setFontSize("md")}
        >
          A
        </button>
        <button
          type="button"
          class="preferences-bar__button"
          data-font-step="increase"
          aria-label={t("preferences.fontSize.increase")}
          title={t("preferences.fontSize.increase")}
          disabled={step === fontSizes.length - 1}
          onClick={() => preferences.setFontSize(fontSizes[step + 1])}
        >
          A+
        </button>
      </div>
      <select
        class="preferences-bar__language"
        aria-label={t("preferences.locale.label")}
        title={t("preferences.locale.label")}
        value={locale}
        onChange={(event) => preferences.setLocale((event.currentTarget as HTMLSelectElement).value as Locale)}
      >
        {languages.map(({ locale: option, name }) => (
          <option key={option} value={option}>
            {name}
          </option>
        ))}
      </select>
    </div>
  );
}
