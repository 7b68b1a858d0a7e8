import { KeyEntryForm } from "../account/KeyEntryForm";
import { useT } from "../foundation/i18n";
import { uiFlags } from "../foundation/actions";
import { openSavedProduct } from "../workspace/projects";
import { ConnectionTest } from "./ConnectionTest";
import { useErrorScreen } from "./errorScreenContent";
import { pipeline } from "./pipelineActions";
import type { PipelineState } from "./pipelineState";
import "./error.css";

// A step that failed: what went wrong in plain words, and the ways on from
// here (continue, back to the product, start over, test the connection, support,
// a new AI key).
export function ErrorScreen({ state }: { state: PipelineState }) {
  const t = useT();
  const content = useErrorScreen(state);
  const productId = state.currentProjectId;

  const backToProduct = (primary: boolean) =>
    productId !== null && (
      <button
        type="button"
        class={primary ? "button button--primary" : "button"}
        onClick={() => openSavedProduct(productId)}
      >
        {t("build.error.backToProduct")}
      </button>
    );

  // Until the host answers, the screen shows the plain heading and a way out.
  if (!content)
    return (
      <section class="pipeline" data-testid="error-screen">
        <h1 class="pipeline-heading">{t("build.error.heading")}</h1>
        <div class="pipeline-actions">
          <button type="button" class="button" data-testid="error-reset" onClick={() => void pipeline.reset()}>
            {t("build.error.restart")}
          </button>
        </div>
      </section>
    );

  const resumeLane = content.resumeLane;
  return (
    <section class="pipeline" data-testid="error-screen">
      <h1 class="pipeline-heading">{t(content.heading)}</h1>
      <div class="error-message" tabIndex={0} role="region" aria-label={t(content.heading)} data-testid="error-message">
        {content.message}
      </div>
      {state.errorDetail && (
        <p class="pipeline-hint error-detail" data-testid="error-detail">
          {t("build.error.detail", { detail: state.errorDetail })}
        </p>
      )}
      {content.hint && <p class="pipeline-hint">{t(content.hint)}</p>}
      <div class="pipeline-actions">
        {resumeLane && (
          <button
            type="button"
            class="button button--primary"
            data-testid="error-resume"
            onClick={() => void pipeline.resume(resumeLane)}
          >
            {t("build.error.resume")}
          </button>
        )}
        {content.backToProduct === "primary" && backToProduct(true)}
        {content.backToProduct === "secondary" && backToProduct(false)}
        <button type="button" class="button" data-testid="error-reset" onClick={() => void pipeline.reset()}>
          {t(content.resetLabel)}
        </button>
        <button
          type="button"
          class="button"
          data-testid="error-support"
          onClick={() => uiFlags.openSupport(content.message || null, content.anchor)}
        >
          {t("build.error.support")}
        </button>
      </div>
      {content.testConnection && <ConnectionTest />}
      {/* A key the AI service refused is replaced right here. */}
      {content.kind === "config" && (
        <div class="error-key" data-testid="error-key-entry">
          <KeyEntryForm />
        </div>
      )}
    </section>
  );
}
