import { useT } from "../foundation/i18n";
import { pipeline } from "./pipelineActions";

// A build that the closing of the program cut short, offered again.
export function InterruptedScreen() {
  const t = useT();
  return (
    <section class="pipeline" data-testid="interrupted-screen">
      <h1 class="pipeline-heading">{t("build.interrupted.heading")}</h1>
      <p class="pipeline-text">{t("build.interrupted.body")}</p>
      <div class="pipeline-actions">
        <button type="button" class="button button--primary" onClick={() => void pipeline.confirmBuild()}>
          {t("build.error.resume")}
        </button>
        <button type="button" class="button" onClick={() => void pipeline.reset()}>
          {t("build.error.restart")}
        </button>
      </div>
    </section>
  );
}
