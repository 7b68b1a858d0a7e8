import type { ProductScreenState } from "../product/productScreenState";
import type { PublishBlockState } from "../product/publish/publishState";

// The "pipeline" store as the host serves it: the one state of the idea-to-
// product machine that every build screen renders. Members the screens do not
// read yet are listed too, so the type says what the snapshot holds.

export type PipelineStatus =
  | "idle"
  | "checking"
  | "spec"
  | "review-spec"
  | "building"
  | "testing"
  | "healing"
  | "reviewing"
  | "done"
  | "error"
  | "interrupted"
  | "blocked"
  | "no-claude"
  | "no-node";

export type ProjectType = "web" | "mobile" | "game" | "site";
export type BuildQuality = "standard" | "best";
export type Feasibility = "full" | "partial" | "no";
export type PreviewStatus = "idle" | "installing" | "starting" | "running" | "error";

export interface SimilarPrompt {
  id: string;
  idea: string;
  score: number;
}

// One line of the build details list; only a "message" carries its own text.
export interface BuildLogEntry {
  kind: "message" | "edit" | "create" | "run" | "search" | "plan";
  text?: string;
  path?: string;
  label?: string;
}

// One of the five checks of the strip under the pipeline's screens, and
// where it stands.
export interface GateStanding {
  name: "spec" | "build" | "test" | "review" | "observe";
  state: "pending" | "active" | "done";
}

export interface ReviewResult {
  verdict: string;
  summary: string;
  severity: string | null;
}

// What the building screen says while a change runs: a plain change, or a
// repair of a reported problem ("text" is the report, already shortened)
// or of one the product showed.
export type ChangeHeading =
  | { kind: "applying" }
  | { kind: "heal"; what: "report"; text: string }
  // A repair of a live flow, named as the founder knows it.
  | { kind: "heal"; what: "flow"; text: string }
  | { kind: "heal"; what: "generic" };

export interface PipelineState {
  status: PipelineStatus;
  phaseMode: "build" | "iterate";
  runLane: "build" | "iterate" | null;
  idea: string;
  similarPrompt: SimilarPrompt | null;
  projectType: ProjectType | null;
  referenceImages: string[];
  brandImages: string[];
  referenceUrl: string;
  buildQuality: BuildQuality;
  projectDir: string | null;
  spec: string | null;
  // The specification as the user reads it, without its structured blocks.
  specForDisplay: string | null;
  feasibility: Feasibility;
  feasibilityNote: string;
  plan: string[];
  planStep: number;
  summary: string | null;
  costUsd: number;
  claudeVersion: string | null;
  // On the no-node screen: the program of Node.js that is missing.
  missingTool: "node" | "npm" | null;
  error: string | null;
  errorDetail: string | null;
  currentProjectId: string | null;
  buildClientId: string | null;
  decisionClientId: string | null;
  buildActivityKey: string | null;
  // Milliseconds since the epoch.
  buildStartedAt: number | null;
  buildLog: BuildLogEntry[];
  buildPid: number | null;
  testStatus: string | null;
  testDetail: string | null;
  regressionSignal: string | null;
  reviewResult: ReviewResult | null;
  hasBackend: boolean;
  hasStorage: boolean;
  hasPayments: boolean;
  isPwa: boolean;
  isMultiplayer: boolean;
  isAdmin: boolean;
  features: { name: string; status: string }[];
  changelog: string | null;
  blockedCategory: string | null;
  disclosureCategory: string | null;
  // A change request the usage policy refused, and its area.
  iterateBlockedCategory: string | null;
  // Null unless a change runs.
  changeHeading: ChangeHeading | null;
  deployStatus: string;
  deployUrl: string | null;
  // The local preview: the address is the edit proxy's when previewHasEditor.
  // A product folder is open and the product is a phone app.
  phoneAppOpen: boolean;
  // The last Android package request of the open product.
  nativeStatus: "idle" | "packaging" | "ready" | "error";
  nativeArtifact: "apk" | "aab" | null;
  nativeApkPath: string | null;
  nativeAabPath: string | null;
  nativeError: string | null;
  nativeSdkBlocked: boolean;
  nativePrereqIssue: "no-java" | "old-java" | "no-sdk" | null;
  // When the running request began, milliseconds since the epoch.
  nativeStartedAt: number | null;
  previewStatus: PreviewStatus;
  previewUrl: string | null;
  previewHasEditor: boolean;
  previewPid: number | null;
  // When the preview's start began, milliseconds since the epoch.
  previewStartedAt: number | null;
  // The quality gates strip, for the statuses whose screen shows it.
  gates: GateStanding[] | null;
  // What the product screen shows, drawn from this state, the open product's
  // record and the session.
  productScreen: ProductScreenState | null;
  // The publish block, null while it is not shown (no account token, or no
  // product open).
  publishBlock: PublishBlockState | null;
}

export const pipelineDefaults: PipelineState = {
  status: "idle",
  phaseMode: "build",
  runLane: null,
  idea: "",
  similarPrompt: null,
  projectType: null,
  referenceImages: [],
  brandImages: [],
  referenceUrl: "",
  buildQuality: "standard",
  projectDir: null,
  spec: null,
  specForDisplay: null,
  feasibility: "full",
  feasibilityNote: "",
  plan: [],
  planStep: 0,
  summary: null,
  costUsd: 0,
  claudeVersion: null,
  missingTool: null,
  error: null,
  errorDetail: null,
  currentProjectId: null,
  buildClientId: null,
  decisionClientId: null,
  buildActivityKey: null,
  buildStartedAt: null,
  buildLog: [],
  buildPid: null,
  testStatus: null,
  testDetail: null,
  regressionSignal: null,
  reviewResult: null,
  hasBackend: false,
  hasStorage: false,
  hasPayments: false,
  isPwa: false,
  isMultiplayer: false,
  isAdmin: false,
  features: [],
  changelog: null,
  blockedCategory: null,
  disclosureCategory: null,
  iterateBlockedCategory: null,
  changeHeading: null,
  deployStatus: "idle",
  deployUrl: null,
  phoneAppOpen: false,
  nativeStatus: "idle",
  nativeArtifact: null,
  nativeApkPath: null,
  nativeAabPath: null,
  nativeError: null,
  nativeSdkBlocked: false,
  nativePrereqIssue: null,
  nativeStartedAt: null,
  previewStatus: "idle",
  previewUrl: null,
  previewHasEditor: false,
  previewPid: null,
  previewStartedAt: null,
  gates: null,
  productScreen: null,
  publishBlock: null,
};
