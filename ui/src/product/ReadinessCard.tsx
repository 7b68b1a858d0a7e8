import { useT } from "../foundation/i18n";
import type { ProductScreenState } from "./productScreenState";

// How far the product has come: the six steps from built to ready to show.
export function ReadinessCard({ readiness }: { readiness: ProductScreenState["readiness"] }) {
  const t = useT();
  return (
    <section class="readiness" aria-labelledby="readiness-title" data-testid="readiness">
      <div class="readiness__head">
        <h2 class="readiness__title" id="readiness-title">
          {t("build.readiness.title")}
        </h2>
        <span class="readiness__score" data-testid="readiness-score">
          {t("build.readiness.score", { n: readiness.ready, total: readiness.total })}
        </span>
      </div>
      <div class="readiness__bar" aria-hidden="true">
        <div class="readiness__fill" style={{ width: `${readiness.percent}%` }} />
      </div>
      <ul class="readiness__steps">
        {readiness.steps.map(({ item, ready }) => (
          <li
            key={item}
            class={ready ? "readiness__step readiness__step--ready" : "readiness__step"}
            data-ready={ready}
          >
            <span class="readiness__mark">{ready ? "✓" : "○"}</span>
            {t(`build.readiness.items.${item}`)}
          </li>
        ))}
      </ul>
    </section>
  );
}
