// What the error screen offers, from the failed run and the kind of its
// error: continue the build or the change where it stopped, go back to the
// saved product, start over, and test the connection.
import type { PipelineState } from "./pipelineState";

export type ErrorKind = "generic" | "transient" | "config" | "billing";

export interface ErrorChoices {
  heading: string;
  // The run "Continue where you left off" resumes.
  resumeLane: "build" | "iterate" | null;
  // "Back to your product" as the main way out (no run to resume).
  backToProduct: "primary" | "secondary" | null;
  hint: string | null;
  resetLabel: string;
  testConnection: boolean;
}

type ErrorView = Pick<
  PipelineState,
  "error" | "projectDir" | "spec" | "phaseMode" | "runLane" | "currentProjectId" | "lastIterate"
>;

export function errorChoices(state: ErrorView, kind: ErrorKind): ErrorChoices {
  const saved = state.currentProjectId !== null;
  // A config problem needs a settings change first, and a spent budget would only stop again.
  const resumable = kind !== "config" && state.error !== "claude-budget-reached" && state.projectDir !== null;
  const buildLane = resumable && !saved && state.phaseMode === "build" && state.spec !== null;
  const changeLane =
    resumable && !buildLane && state.runLane === "iterate" && state.lastIterate?.projectDir === state.projectDir;

  return {
    heading: state.error === "claude-max-turns" ? "build.error.incompleteHeading" : "build.error.heading",
    resumeLane: buildLane ? "build" : changeLane ? "iterate" : null,
    backToProduct: saved ? (changeLane ? "secondary" : "primary") : null,
    hint: buildLane ? "build.error.resumeHint" : changeLane ? "build.error.resumeChangeHint" : null,
    resetLabel: buildLane || changeLane || saved || kind === "config" ? "build.error.restart" : "build.error.retry",
    testConnection: kind === "transient",
  };
}
