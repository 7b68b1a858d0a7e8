// The publish block as the host decides it (the "publishBlock" member of the
// pipeline store): null while the block is not shown. Texts already in plain
// words (the error, the gift's end date) are shown as they come.

export type PublishMode = "shipRequired" | "republish" | "first" | "working" | "live";

export type PublishWarning =
  | "emailConfirm"
  | "authConfig"
  | "adminAccess"
  | "edgeFunctions"
  | "emailDown"
  | "emailSetup"
  | "publishChecks"
  | "dataPath";

export type ShipGate = { kind: "security"; detail: string } | { kind: "test" };

export type HostingLine =
  | { kind: "active" }
  | { kind: "keepLive"; hint: "suspended" | "gift" | "plain"; giftUntil: string | null };

export type SlugAvailability = "available" | "taken" | "invalid" | "unknown";

export interface PublishBlockState {
  gate: ShipGate | null;
  mode: PublishMode;
  // Set in the mode "working"; startedAt is milliseconds since the epoch.
  working: { phase: "building" | "uploading"; startedAt: number } | null;
  liveUrl: string | null;
  liveHost: string | null;
  stale: boolean;
  error: string | null;
  warning: PublishWarning | null;
  hosting: HostingLine | null;
  // Shown after the address input, behind a dot.
  hostingDomain: string;
  // The address input's first value for this product ("" when none).
  suggestion: string;
  productId: string;
}
