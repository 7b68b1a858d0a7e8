import { ClaudeInstallPanel } from "../account/ClaudeInstallPanel";
import { useT } from "../foundation/i18n";
import { pipeline } from "./pipelineActions";

// Claude Code is missing on this computer. Installing it, or finding it
// there after all, starts over from the idea.
export function NoClaudeScreen() {
  const t = useT();
  const retry = () => void pipeline.retryFromNoClaude();
  return (
    <section class="pipeline" data-testid="no-claude-screen">
      <h1 class="pipeline-heading">{t("build.noClaude.title")}</h1>
      <p class="pipeline-text">{t("build.noClaude.body")}</p>
      <ClaudeInstallPanel onInstalled={retry} onRetry={retry} />
    </section>
  );
}
