import { useT } from "../foundation/i18n";
import { useStore } from "../foundation/store";
import { HelpAssistant } from "../product/assistant/HelpAssistant";
import { ProductHeader } from "../product/ProductHeader";
import { ProductScreen } from "../product/ProductScreen";
import { BlockedScreen } from "./BlockedScreen";
import { BuildingScreen } from "./BuildingScreen";
import { ErrorScreen } from "./ErrorScreen";
import { GatesStrip } from "./GatesStrip";
import { IdleScreen } from "./IdleScreen";
import { InterruptedScreen } from "./InterruptedScreen";
import { NoClaudeScreen } from "./NoClaudeScreen";
import { NoNodeScreen } from "./NoNodeScreen";
import type { PipelineState } from "./pipelineState";
import { ReviewSpecScreen } from "./ReviewSpecScreen";
import { WorkingScreen } from "./WorkingScreen";
import "./pipeline.css";

function StatusScreen({ state }: { state: PipelineState }) {
  switch (state.status) {
    case "idle":
      return <IdleScreen state={state} />;
    case "checking":
      return <WorkingScreen textKey="build.checking" stop="now" />;
    case "spec":
      return <WorkingScreen textKey="build.spec.preparing" />;
    case "review-spec":
      return <ReviewSpecScreen state={state} />;
    case "building":
    case "healing":
      return <BuildingScreen state={state} />;
    case "testing":
      return <WorkingScreen textKey="build.test.checking" stop="confirm" />;
    case "reviewing":
      return <WorkingScreen textKey="build.review.checking" stop="confirm" />;
    case "done":
      // Keyed by the product, so what the screen keeps for itself (an open
      // section, a revealed path) starts afresh with another product.
      return <ProductScreen key={state.currentProjectId ?? ""} state={state} />;
    case "error":
      return <ErrorScreen state={state} />;
    case "interrupted":
      return <InterruptedScreen />;
    case "blocked":
      return <BlockedScreen category={state.blockedCategory} />;
    case "no-claude":
      return <NoClaudeScreen />;
    case "no-node":
      return <NoNodeScreen state={state} />;
  }
}

// The build screen for the pipeline's status. An open product's header stands
// over it, and the Help button below the header (the product screen draws
// both itself, with the tabs). Every screen after
// the idea screen ends with the gates strip where the build's checks are under
// way, and with the Claude Code version once it is known.
export function PipelineScreen() {
  const t = useT();
  const state = useStore("pipeline");
  const header = state.productScreen?.header;

  return (
    <div class="pipeline-screen" data-testid="pipeline-screen" data-status={state.status}>
      {header && state.status !== "done" && (
        <ProductHeader header={header} liveAddress={state.productScreen?.liveAddress ?? null} />
      )}
      {state.status !== "done" && <HelpAssistant />}
      <StatusScreen state={state} />
      {state.gates && <GatesStrip gates={state.gates} />}
      {state.status !== "idle" && state.claudeVersion && (
        <p class="pipeline-version">{t("build.version", { version: state.claudeVersion })}</p>
      )}
    </div>
  );
}
