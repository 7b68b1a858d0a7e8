import { t } from "./i18n";
import "./crash.css";

// What replaces the whole window after a rendering failure. It reads the
// plain translation function, so it still works when the language hooks failed.
export function CrashScreen({ onRestart }: { onRestart: () => void }) {
  return (
    <main class="crash" role="alert" data-testid="crash">
      <div class="crash__card">
        <h1 class="crash__title">{t("crash.title")}</h1>
        <p class="crash__body">{t("crash.body")}</p>
        <button type="button" class="button button--primary" onClick={onRestart}>
          {t("crash.restart")}
        </button>
      </div>
    </main>
  );
}
