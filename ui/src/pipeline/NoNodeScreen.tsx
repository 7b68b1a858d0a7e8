import { useLinks } from "../account/links";
import { useT } from "../foundation/i18n";
import { pipeline } from "./pipelineActions";
import type { PipelineState } from "./pipelineState";

// Node.js (or the npm that comes with it) is missing. It is not installed for
// the user: the download page opens in the browser, and once it is installed
// the confirmed work continues.
export function NoNodeScreen({ state }: { state: PipelineState }) {
  const t = useT();
  const links = useLinks();
  return (
    <section class="pipeline" data-testid="no-node-screen">
      <h1 class="pipeline-heading">{t("build.noNode.title")}</h1>
      <p class="pipeline-text">{t("build.noNode.body")}</p>
      {state.missingTool === "npm" && (
        <p class="pipeline-text" data-testid="npm-missing">
          {t("build.noNode.npmMissing")}
        </p>
      )}
      <div class="pipeline-actions">
        <a class="button button--primary" data-testid="node-download" href={links?.nodeDownload}>
          {t("build.noNode.install")}
        </a>
        <button type="button" class="button" data-testid="node-retry" onClick={() => void pipeline.retryFromNoNode()}>
          {t("build.noNode.retry")}
        </button>
      </div>
    </section>
  );
}
