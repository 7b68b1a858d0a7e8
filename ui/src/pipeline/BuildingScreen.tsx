import { useState } from "preact/hooks";
import { useT } from "../foundation/i18n";
import { BuildDetails } from "./BuildDetails";
import { ElapsedTime } from "./ElapsedTime";
import type { PipelineState } from "./pipelineState";
import { PlanChecklist } from "./PlanChecklist";
import { Spinner } from "./Spinner";
import { StopBuildButton } from "./StopBuildButton";
import "./building.css";

function heading(state: PipelineState): string {
  if (state.status === "healing") return "build.heal.heading";
  if (state.phaseMode === "iterate") return "build.iterate.applying";
  return "build.building.heading";
}

// A build or a change at work, and the repairs after a failed check: what
// the agent is doing now, for how long, how far along the plan, and a way
// to stop.
export function BuildingScreen({ state }: { state: PipelineState }) {
  const t = useT();
  const [details, setDetails] = useState(false);
  const healing = state.status === "healing";

  return (
    <section class="pipeline" data-testid="building-screen">
      <h1 class="pipeline-heading building__heading">
        <Spinner />
        {t(heading(state))}
      </h1>
      <p class="building__activity">
        <span role="status" data-testid="build-activity">
          {t(`build.activity.${state.buildActivityKey ?? "start"}`)}
        </span>
        {state.buildStartedAt !== null && <ElapsedTime since={state.buildStartedAt} />}
      </p>
      {healing && <p class="building__what">{t("build.heal.whatGate")}</p>}
      <p class="pipeline-text">{t(healing ? "build.heal.body" : "build.building.body")}</p>
      <p class="pipeline-hint">{t("build.building.eta")}</p>
      {state.phaseMode === "build" && state.plan.length > 0 && (
        <PlanChecklist plan={state.plan} step={state.planStep} />
      )}
      <div class="pipeline-actions">
        <StopBuildButton />
        <button
          type="button"
          class="pipeline-link building__details-toggle"
          aria-expanded={details}
          aria-controls="build-details"
          onClick={() => setDetails(!details)}
        >
          {t(details ? "build.building.hideDetails" : "build.building.details")}
        </button>
      </div>
      {details && <BuildDetails log={state.buildLog} />}
    </section>
  );
}
