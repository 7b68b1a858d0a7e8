import { BalanceAmount } from "../account/BalanceAmount";
import { useT } from "../foundation/i18n";
import { MarkdownView } from "../foundation/MarkdownView";
import { useStore } from "../foundation/store";
import { pipeline } from "./pipelineActions";
import type { PipelineState } from "./pipelineState";
import { QualityChoice } from "./QualityChoice";
import "./review-spec.css";

// With the account paying for the AI: what a build costs, the balance, and a
// warning when it may not last the build.
function BuildCost() {
  const t = useT();
  const { mode } = useStore("session");
  const { balanceMicros, balanceTone, balanceLowForBuild } = useStore("account");
  if (mode !== "lumra") return null;
  return (
    <div class="build-cost" data-testid="build-cost">
      <p class="pipeline-text">{t("build.spec.costNote")}</p>
      {balanceMicros !== null && balanceTone !== null && (
        <p class="pipeline-text">
          {t("build.spec.balance")}: <BalanceAmount micros={balanceMicros} tone={balanceTone} />
        </p>
      )}
      {balanceLowForBuild && (
        <p class="pipeline-hint build-cost__low" role="note" data-testid="low-balance">
          {t("build.spec.lowBalance")}
        </p>
      )}
    </div>
  );
}

// The specification waiting for the user's yes: what will be built, in
// which steps, at which quality.
export function ReviewSpecScreen({ state }: { state: PipelineState }) {
  const t = useT();
  const limited = state.feasibility !== "full" && state.feasibilityNote !== "";
  // With nothing buildable as asked, the safer way is to change the idea.
  const suggestChange = limited && state.feasibility === "no";

  return (
    <section class="pipeline" data-testid="review-spec-screen">
      <h1 class="pipeline-heading" id="spec-heading">
        {t("build.spec.heading")}
      </h1>
      {limited && (
        <div class="feasibility" data-testid="feasibility-notice" role="note">
          <p class="feasibility__heading">{t(`build.feasibility.${state.feasibility}.heading`)}</p>
          <p class="feasibility__note">{state.feasibilityNote}</p>
          <p class="feasibility__foot">{t(`build.feasibility.${state.feasibility}.foot`)}</p>
        </div>
      )}
      {/* Focusable so the keyboard can scroll a long specification. */}
      <div class="spec-box" tabIndex={0} role="region" aria-labelledby="spec-heading" data-testid="spec-text">
        <MarkdownView markdown={state.specForDisplay ?? ""} />
      </div>
      {state.plan.length > 0 && (
        <div class="pipeline-section">
          <h2 class="plan-title" id="plan-title">
            {t("build.plan.title")}
          </h2>
          <ol class="plan-steps" aria-labelledby="plan-title">
            {state.plan.map((step, index) => (
              <li key={index}>{step}</li>
            ))}
          </ol>
        </div>
      )}
      <p class="pipeline-text">{t("build.spec.hint")}</p>
      <BuildCost />
      {state.decisionClientId !== null && <p class="pipeline-hint">{t("build.spec.remoteHint")}</p>}
      <QualityChoice quality={state.buildQuality} />
      <div class="pipeline-actions">
        {suggestChange ? (
          <>
            <button type="button" class="button button--primary" onClick={() => void pipeline.reset()}>
              {t("build.feasibility.changeIdea")}
            </button>
            <button type="button" class="button" onClick={() => void pipeline.confirmBuild()}>
              {t("build.feasibility.buildAnyway")}
            </button>
          </>
        ) : (
          <>
            <button
              type="button"
              class="button button--primary"
              data-testid="confirm-build"
              onClick={() => void pipeline.confirmBuild()}
            >
              {t("build.spec.confirm")}
            </button>
            <button type="button" class="button" onClick={() => void pipeline.reset()}>
              {t("build.spec.restart")}
            </button>
          </>
        )}
      </div>
    </section>
  );
}
