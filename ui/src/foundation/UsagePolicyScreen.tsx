import { useT } from "./i18n";
import { storeAction } from "./store";

const points = ["aup.points[0]", "aup.points[1]", "aup.points[2]"];

// The usage policy the user accepts before the first build.
export function UsagePolicyScreen() {
  const t = useT();
  const accept = () =>
    storeAction("aup", "accept", {}, (state) => ({ ...state, accepted: true }));

  return (
    <main class="screen" data-testid="usage-policy">
      <section class="card policy">
        <h1 class="policy__title">{t("aup.title")}</h1>
        <p class="policy__intro">{t("aup.intro")}</p>
        <ul class="policy__points">
          {points.map((key) => (
            <li key={key}>{t(key)}</li>
          ))}
        </ul>
        <button type="button" class="button button--primary" onClick={accept}>
          {t("aup.accept")}
        </button>
      </section>
    </main>
  );
}
