import { useT } from "../foundation/i18n";
import { ElapsedTime } from "../pipeline/ElapsedTime";
import type { PipelineState } from "../pipeline/pipelineState";
import { Spinner } from "../pipeline/Spinner";
import { preview } from "./previewActions";
import "./preview.css";

// The product running on this computer: a button to start it, its progress
// (with the time so far and a Stop that also ends an installation), and once
// it runs, its address with a button that opens it in the browser.
export function PreviewBlock({ state }: { state: PipelineState }) {
  const t = useT();
  const status = state.previewStatus;

  if (status === "installing" || status === "starting") {
    return (
      <section class="preview" data-testid="preview-block" data-preview-status={status}>
        <p class="preview__progress" role="status">
          <Spinner />
          <span>{t(`build.preview.${status}`)}</span>
          {state.previewStartedAt !== null && <ElapsedTime since={state.previewStartedAt} testId="preview-elapsed" />}
        </p>
        <div class="pipeline-actions">
          <button type="button" class="button" data-testid="preview-stop" onClick={() => void preview.stop()}>
            {t("build.preview.stop")}
          </button>
        </div>
      </section>
    );
  }

  if (status === "running" && state.previewUrl) {
    return (
      <section class="preview preview--running" data-testid="preview-block" data-preview-status={status}>
        <p class="preview__running">
          <span class="preview__dot" aria-hidden="true" />
          {t("build.preview.running")}
        </p>
        <p class="preview__address" data-testid="preview-address">
          {state.previewUrl}
        </p>
        <div class="pipeline-actions">
          <button
            type="button"
            class="button button--primary"
            data-testid="preview-open"
            onClick={() => void preview.openInBrowser()}
          >
            {t("build.preview.open")}
          </button>
          <button type="button" class="button" data-testid="preview-stop" onClick={() => void preview.stop()}>
            {t("build.preview.stop")}
          </button>
        </div>
      </section>
    );
  }

  return (
    <section class="preview" data-testid="preview-block" data-preview-status={status}>
      {status === "error" && (
        <p class="preview__error" role="alert">
          {t("build.preview.error")}
        </p>
      )}
      <div class="pipeline-actions">
        <button
          type="button"
          class="button button--primary"
          data-testid="preview-start"
          onClick={() => void preview.start()}
        >
          {t("build.preview.start")}
        </button>
      </div>
    </section>
  );
}
