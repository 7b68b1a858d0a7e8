// Where each of the five quality gates stands for a pipeline status.
import type { PipelineStatus } from "./pipelineState";

export type GateName = "spec" | "build" | "test" | "review" | "observe";
export type GateState = "pending" | "active" | "done";

const gates: { name: GateName; active: PipelineStatus[]; done: PipelineStatus[] }[] = [
  { name: "spec", active: ["spec"], done: ["review-spec", "building", "testing", "healing", "reviewing", "done"] },
  { name: "build", active: ["building"], done: ["testing", "healing", "reviewing", "done"] },
  { name: "test", active: ["testing", "healing"], done: ["reviewing", "done"] },
  { name: "review", active: ["reviewing"], done: ["done"] },
  { name: "observe", active: ["healing"], done: ["reviewing", "done"] },
];

export function gateStates(status: PipelineStatus): { name: GateName; state: GateState }[] {
  return gates.map(({ name, active, done }) => ({
    name,
    state: active.includes(status) ? "active" : done.includes(status) ? "done" : "pending",
  }));
}

// The statuses whose screen ends with the strip.
export const gatedStatuses: PipelineStatus[] = ["spec", "review-spec", "building", "healing", "testing", "reviewing"];
