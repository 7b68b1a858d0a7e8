// The host actions behind the change box, the problem report and the notes
// from the phone. Every rule (whether a request may run, what it becomes)
// is the host's; the view only learns whether a request started and, when
// it did not for a reason the screen does not show by itself, which line
// to show beside the box it came from.
import { invoke } from "../../bridge/bridge";
import { storeAction } from "../../foundation/store";

export type IterateOutcome =
  | "started"
  | "busy"
  | "invalid"
  | "no-auth"
  | "no-claude"
  | "no-node"
  | "aup-blocked"
  | "error";

// The line for a request that did not start, or null when it started or when
// the whole screen already tells why (the sign-in, tool and error screens,
// the blocked notice).
export function notStartedLine(outcome: IterateOutcome): string | null {
  switch (outcome) {
    case "busy":
      return "build.iterate.busy";
    case "invalid":
    case "error":
      return "build.iterate.notStarted";
    default:
      return null;
  }
}

// A call the host refused or could not answer: the request did not start.
function notStarted(what: string, error: unknown): string {
  console.error(`[lumra] ${what} failed:`, error);
  return "build.iterate.notStarted";
}

// Sends a typed change. A request that would change the product's published
// address is first put to the user through `confirmAddress` (with the live
// address's host name, empty when unpublished); declined, nothing runs.
// Answers the not-started line, as notStartedLine.
export async function requestChange(
  text: string,
  confirmAddress: (host: string) => Promise<boolean>,
): Promise<string | null> {
  try {
    const guard = await invoke<{ addressChange: boolean; host: string }>("pipeline.changeGuard", { text });
    if (guard.addressChange && !(await confirmAddress(guard.host))) return null;
    const { outcome } = await invoke<{ outcome: IterateOutcome }>("pipeline.iterate", { text });
    return notStartedLine(outcome);
  } catch (error) {
    return notStarted("pipeline.iterate", error);
  }
}

export function reportProblem(text: string): void {
  invoke("pipeline.reportBug", { text }).catch((error) => console.error("[lumra] pipeline.reportBug failed:", error));
}

export function applyPhoneNote(id: string): Promise<string | null> {
  return invoke<{ outcome: IterateOutcome }>("phoneNotes.apply", { id }).then(
    ({ outcome }) => notStartedLine(outcome),
    (error) => notStarted("phoneNotes.apply", error),
  );
}

// Gone from the list at once; the host marks it handled and answers the phone.
export function dismissPhoneNote(id: string): void {
  storeAction("phoneNotes", "dismiss", { id }, (state) => ({
    ...state,
    notes: state.notes.filter((note) => note.id !== id),
  }));
}
