// The "checkup" store as the host serves it: the cloud checkup of the open,
// published product and the call under way.

export type CheckupLevel = "ok" | "warn" | "unknown";

export interface CheckupFinding {
  // Codes the view has no text for are still sent: they count for the dots.
  code: string;
  level: CheckupLevel;
}

export interface CheckupResult {
  verdict: CheckupLevel;
  fixable: boolean;
  repairFailed: boolean;
  findings: CheckupFinding[];
  // ISO 8601, as the service sent it.
  checkedAt: string | null;
}

export interface CheckupState {
  // The product is published and the user signed in: the card is shown.
  offered: boolean;
  phase: "idle" | "checking" | "fixing";
  result: CheckupResult | null;
  failed: boolean;
  repaired: boolean;
}

export const checkupDefaults: CheckupState = {
  offered: false,
  phase: "idle",
  result: null,
  failed: false,
  repaired: false,
};
