// The "account" store as the host serves it: the balance, a browser sign-in
// under way, the last account action that failed, the Claude Code
// installation and whether the installed Claude Code is too old.

export type AccountProblem = "keyRemoveFailed" | "tokenRemoveFailed" | "tokenSaveFailed";
// How the balance reads at a glance: running out, getting low, or fine.
export type BalanceTone = "danger" | "warning" | "positive";
export type InstallFailure = "network" | "permission" | "partial" | "generic";

export interface InstallState {
  running: boolean;
  // Milliseconds since the epoch.
  startedAt: number | null;
  failure: InstallFailure | null;
}

export interface AccountState {
  balanceMicros: number | null;
  balanceTone: BalanceTone | null;
  // Below what a build usually costs.
  balanceLowForBuild: boolean;
  balanceLoading: boolean;
  signInPending: boolean;
  problem: AccountProblem | null;
  install: InstallState;
  claudeUpdate: { version: string } | null;
}

export const accountDefaults: AccountState = {
  balanceMicros: null,
  balanceTone: null,
  balanceLowForBuild: false,
  balanceLoading: false,
  signInPending: false,
  problem: null,
  install: { running: false, startedAt: null, failure: null },
  claudeUpdate: null,
};
