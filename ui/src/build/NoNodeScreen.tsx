import { useT } from "../foundation/i18n";
import { pipeline } from "./pipelineActions";

// Node.js is missing; once the user has installed it, the confirmed work continues.
export function NoNodeScreen() {
  const t = useT();
  return (
    <section class="pipeline" data-testid="no-node-screen">
      <h1 class="pipeline-heading">{t("build.noNode.title")}</h1>
      <p class="pipeline-text">{t("build.noNode.body")}</p>
      <div class="pipeline-actions">
        <button type="button" class="button button--primary" onClick={() => void pipeline.retryFromNoNode()}>
          {t("build.noNode.retry")}
        </button>
      </div>
    </section>
  );
}
