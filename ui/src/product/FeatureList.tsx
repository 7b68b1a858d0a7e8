import { useT } from "../foundation/i18n";
import type { PipelineState } from "../pipeline/pipelineState";

// What the product can do, as its specification lists it; planned features marked.
export function FeatureList({ features }: { features: PipelineState["features"] }) {
  const t = useT();
  if (features.length === 0) return null;
  return (
    <section class="features" aria-labelledby="features-heading" data-testid="feature-list">
      <h3 class="product-subheading" id="features-heading">
        {t("build.done.features")}
      </h3>
      <ul class="features__list">
        {features.map((feature, index) => (
          <li key={index} class={`features__item features__item--${feature.status}`}>
            <span class="features__dot" aria-hidden="true" />
            <span>
              {feature.name}
              {feature.status === "planned" && (
                <span class="features__planned">{` · ${t("build.done.planned")}`}</span>
              )}
            </span>
          </li>
        ))}
      </ul>
    </section>
  );
}
