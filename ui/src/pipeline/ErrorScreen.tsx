import { KeyEntryForm } from "../account/KeyEntryForm";
import { useT } from "../foundation/i18n";
import { uiFlags } from "../foundation/actions";
import { openSavedProduct } from "../workspace/projects";
import { ConnectionTest } from "./ConnectionTest";
import { errorChoices } from "./errorChoices";
import { useErrorDescription } from "./errorDescription";
import { pipeline } from "./pipelineActions";
import type { PipelineState } from "./pipelineState";
import "./error.css";

// A step that failed: what went wrong in plain words, and the ways on from
// here (continue, back to the product, start over, test the connection, support,
// a new AI key).
export function ErrorScreen({ state }: { state: PipelineState }) {
  const t = useT();
  const description = useErrorDescription(state.error);
  const choices = errorChoices(state, description?.kind ?? "generic");
  const resumeLane = choices.resumeLane;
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

  return (
    <section class="pipeline" data-testid="error-screen">
      <h1 class="pipeline-heading">{t(choices.heading)}</h1>
      <div class="error-message" tabIndex={0} role="region" aria-label={t(choices.heading)} data-testid="error-message">
        {description?.message}
      </div>
      {/* The choices wait for the classification, which decides which of them apply. */}
      {description && (
        <>
          {choices.hint && <p class="pipeline-hint">{t(choices.hint)}</p>}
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
            {choices.backToProduct === "primary" && backToProduct(true)}
            {choices.backToProduct === "secondary" && backToProduct(false)}
            <button type="button" class="button" data-testid="error-reset" onClick={() => void pipeline.reset()}>
              {t(choices.resetLabel)}
            </button>
            <button
              type="button"
              class="button"
              data-testid="error-support"
              onClick={() => uiFlags.openSupport(description.message || null, description.anchor)}
            >
              {t("build.error.support")}
            </button>
          </div>
          {choices.testConnection && <ConnectionTest />}
          {/* A key the AI service refused is replaced right here. */}
          {description.kind === "config" && (
            <div class="error-key" data-testid="error-key-entry">
              <KeyEntryForm />
            </div>
          )}
        </>
      )}
    </section>
  );
}
