import { useState } from "preact/hooks";
import { useT, type Translate } from "../foundation/i18n";
import { BuildDetails } from "./BuildDetails";
import { ElapsedTime } from "./ElapsedTime";
import type { PipelineState } from "./pipelineState";
import { PlanChecklist } from "./PlanChecklist";
import { Spinner } from "./Spinner";
import { StopBuildButton } from "./StopBuildButton";
import "./building.css";

interface Heading {
  key: string;
  // The line under it that says what is being repaired.
  what: string | null;
}

// A repair after a failed check is named as such, even within a change;
// otherwise a running change says what it is about.
function heading(state: PipelineState, t: Translate): Heading {
  if (state.status === "healing") return { key: "build.heal.heading", what: t("build.heal.whatGate") };
  const change = state.changeHeading;
  if (change?.kind === "applying") return { key: "build.iterate.applying", what: null };
  if (change?.kind === "heal") {
    const what =
      change.what === "report"
        ? t("build.heal.whatReport", { text: change.text })
        : change.what === "flow"
          ? t("build.heal.whatFlow", { area: change.text })
          : t("build.heal.whatGeneric");
    return { key: "build.heal.heading", what };
  }
  return { key: "build.building.heading", what: null };
}

// A build or a change at work, and the repairs after a failed check: what
// the agent is doing now, for how long, how far along the plan, and a way
// to stop.
export function BuildingScreen({ state }: { state: PipelineState }) {
  const t = useT();
  const [details, setDetails] = useState(false);
  const { key, what } = heading(state, t);
  const repairing = key === "build.heal.heading";

  return (
    <section class="pipeline" data-testid="building-screen">
      <h1 class="pipeline-heading building__heading">
        <Spinner />
        {t(key)}
      </h1>
      <p class="building__activity">
        <span role="status" data-testid="build-activity">
          {t(`build.activity.${state.buildActivityKey ?? "start"}`)}
        </span>
        {state.buildStartedAt !== null && <ElapsedTime since={state.buildStartedAt} />}
      </p>
      {what && (
        <p class="building__what" data-testid="build-what">
          {what}
        </p>
      )}
      <p class="pipeline-text">{t(repairing ? "build.heal.body" : "build.building.body")}</p>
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
