import { useT } from "../foundation/i18n";
import { pipeline } from "./pipelineActions";

// An idea the usage policy does not allow, and the reason.
export function BlockedScreen({ category }: { category: string | null }) {
  const t = useT();
  return (
    <section class="pipeline" data-testid="blocked-screen">
      <h1 class="pipeline-heading">{t("build.blocked.heading")}</h1>
      <p class="pipeline-text">{t("build.blocked.body")}</p>
      {category && <p class="pipeline-hint">{t(`build.blocked.category.${category}`)}</p>}
      <div class="pipeline-actions">
        <button type="button" class="button button--primary" onClick={() => void pipeline.reset()}>
          {t("build.blocked.restart")}
        </button>
      </div>
    </section>
  );
}
