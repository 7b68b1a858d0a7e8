// The host actions the build screens start. Each answers once the host has
// taken the call; a refused call is logged and the screen stays as it is, so
// the user can try again.
import { invoke } from "../bridge/bridge";
import { storeAction } from "../foundation/store";
import type { BuildQuality, ProjectType } from "./pipelineState";

function call(action: string, args: Record<string, unknown> = {}): Promise<void> {
  return invoke(`pipeline.${action}`, args).then(
    () => undefined,
    (error) => console.error(`[lumra] pipeline.${action} failed:`, error),
  );
}

export type ImageKind = "reference" | "brand";

export const pipeline = {
  setIdea: (idea: string) => call("setIdea", { idea }),
  setReferenceUrl: (url: string) => call("setReferenceUrl", { url }),
  // Choices the screen shows at once; the host's snapshot then confirms them.
  setProjectType: (projectType: ProjectType | null) =>
    storeAction("pipeline", "setProjectType", { projectType }, (s) => ({ ...s, projectType })),
  setBuildQuality: (quality: BuildQuality) =>
    storeAction("pipeline", "setBuildQuality", { quality }, (s) => ({ ...s, buildQuality: quality })),
  dismissSimilarPrompt: () =>
    storeAction("pipeline", "dismissSimilarPrompt", {}, (s) => ({ ...s, similarPrompt: null })),
  // Opens the system's file picker; the chosen files join the list.
  pickImages: (kind: ImageKind) => call("pickImages", { kind }),
  setImages: (kind: ImageKind, images: string[]) =>
    kind === "reference"
      ? storeAction("pipeline", "setReferenceImages", { images }, (s) => ({ ...s, referenceImages: images }))
      : storeAction("pipeline", "setBrandImages", { images }, (s) => ({ ...s, brandImages: images })),
  startSpec: (skipSimilar: boolean) => call("startSpec", { skipSimilar }),
  confirmBuild: () => call("confirmBuild", { remote: false }),
  cancelBuild: () => call("cancelBuild"),
  reset: () => call("reset"),
  resume: (lane: "build" | "iterate") => call("resume", { lane }),
  retryFromNoClaude: () => call("retryFromNoClaude"),
  retryFromNoNode: () => call("retryFromNoNode"),
};
