import { useT } from "../foundation/i18n";
import { pipeline } from "./pipelineActions";
import type { PipelineState } from "./pipelineState";
import "./done.css";

// The finished product: where its files are, and the notice for a high-risk area.
export function DoneScreen({ state }: { state: PipelineState }) {
  const t = useT();
  return (
    <section class="pipeline" data-testid="done-screen">
      <h1 class="pipeline-heading">{t("build.done.heading")}</h1>
      {state.projectDir && (
        <p class="done__folder" data-testid="done-folder">
          {state.projectDir}
        </p>
      )}
      {state.disclosureCategory && (
        <div class="done__disclosure" role="note">
          <p>{t("build.disclosure.notice")}</p>
          <p class="pipeline-hint">{t(`build.disclosure.category.${state.disclosureCategory}`)}</p>
        </div>
      )}
      <div class="pipeline-actions">
        <button type="button" class="button" onClick={() => void pipeline.reset()}>
          {t("build.done.again")}
        </button>
      </div>
    </section>
  );
}
