// The host actions of the account screens. Most answer once the host has
// taken the call; their failures land in the "account" store, which the
// panel shows, so here they are only logged. The calls whose failure the
// screen itself must explain (saving a key, opening the browser, installing)
// hand it back to the caller.
import { invoke } from "../bridge/bridge";
import { storeAction } from "../foundation/store";
import type { InstallFailure } from "./accountState";

function call(action: string, args: Record<string, unknown> = {}): Promise<void> {
  return invoke(`account.${action}`, args).then(
    () => undefined,
    (error) => console.error(`[lumra] account.${action} failed:`, error),
  );
}

export interface InstallResult {
  ok: boolean;
  version?: string;
  kind?: InstallFailure;
  cancelled?: boolean;
}

// The error the host gives a key without the Anthropic prefix.
export const invalidKeyError = "invalid-key";

export const account = {
  saveKey: (key: string): Promise<void> => invoke("account.saveKey", { key }).then(() => undefined),
  removeKey: () => call("removeKey"),
  saveToken: (token: string) => call("saveToken", { token }),
  retryTokenSave: () => call("retryTokenSave"),
  // The balance belongs to the account being disconnected: it goes at once.
  signOut: () => storeAction("account", "signOut", {}, (s) => ({ ...s, balanceMicros: null, balanceLoading: false })),
  dismissProblem: () => storeAction("account", "dismissProblem", {}, (s) => ({ ...s, problem: null })),
  startBrowserSignIn: (): Promise<void> => invoke("account.startBrowserSignIn").then(() => undefined),
  refreshBalance: () => call("refreshBalance"),
  installClaudeCode: (): Promise<InstallResult> => invoke<InstallResult>("account.installClaudeCode"),
  cancelInstall: () => call("cancelInstall"),
  checkClaudeUpdate: () => call("checkClaudeUpdate"),
};
