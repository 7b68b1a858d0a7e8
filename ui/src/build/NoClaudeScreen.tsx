import { useT } from "../foundation/i18n";
import { pipeline } from "./pipelineActions";

// Claude Code is missing on this computer; once it is there, "Try again" starts over from the idea.
export function NoClaudeScreen() {
  const t = useT();
  return (
    <section class="pipeline" data-testid="no-claude-screen">
      <h1 class="pipeline-heading">{t("build.noClaude.title")}</h1>
      <p class="pipeline-text">{t("build.noClaude.body")}</p>
      <div class="pipeline-actions">
        <button type="button" class="button button--primary" onClick={() => void pipeline.retryFromNoClaude()}>
          {t("build.noClaude.retry")}
        </button>
      </div>
    </section>
  );
}
