// The host actions behind the image assets dialog. The host copies the
// picked files and words the request; the view only holds the references it
// was given and the user's note on where they go.
import { invoke } from "../../bridge/bridge";
import { notStartedLine, type IterateOutcome } from "../changes/changeActions";

export interface PickedAssets {
  added: string[];
  error: boolean;
}

// Null when the user chose nothing. A call the host could not answer counts
// as a failed copy.
export function pickAssets(): Promise<PickedAssets | null> {
  return invoke<PickedAssets | null>("assets.pick", {}).catch((error) => {
    console.error("[lumra] assets.pick failed:", error);
    return { added: [], error: true };
  });
}

// What became of "Apply & place": whether the change started, and the
// line to show in the dialog when it did not for a reason the screen does
// not show by itself.
export interface AppliedAssets {
  started: boolean;
  line: string | null;
}

export async function applyAssets(paths: string[], description: string): Promise<AppliedAssets> {
  try {
    const { outcome } = await invoke<{ outcome: IterateOutcome }>("assets.apply", { paths, description });
    return { started: outcome === "started", line: notStartedLine(outcome) };
  } catch (error) {
    console.error("[lumra] assets.apply failed:", error);
    return { started: false, line: "build.iterate.notStarted" };
  }
}
