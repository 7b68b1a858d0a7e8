// App stores live in the host; the view mirrors their snapshots. Each store is
// fetched once with "store.snapshot" and then follows the host's "store"
// events. Until the host answers, a store shows its defaults, and actions are
// applied to that local copy so the window stays usable.
import { useEffect, useState } from "preact/hooks";
import { invoke, on } from "../bridge/bridge";
import type { ProjectsState } from "../workspace/projects";
import { pipelineDefaults, type PipelineState } from "../pipeline/pipelineState";
import { accountDefaults, type AccountState } from "../account/accountState";
import { phoneNotesDefaults, type PhoneNotesState } from "../product/changes/phoneNotesState";
import { checkupDefaults, type CheckupState } from "../product/checkup/checkupState";
import { customDomainDefaults, type CustomDomainState } from "../product/domain/domainState";
import { statusPanelDefaults, type StatusPanelState } from "../product/status_panel/statusPanelState";
import { assistantDefaults, type AssistantState } from "../product/assistant/assistantState";
import { webEditDefaults, type WebEditState } from "../product/webedit/webEditState";

export type Theme = "light" | "dark" | "system";
export const fontSizes = ["xs", "sm", "md", "lg", "xl", "2xl", "3xl"] as const;
export type FontSize = (typeof fontSizes)[number];
export type Locale = "tr" | "en";

export interface PreferencesState {
  theme: Theme;
  fontSize: FontSize;
  locale: Locale;
  telemetryConsent: boolean;
}

export interface UiFlagsState {
  accountOpen: boolean;
  discoverOpen: boolean;
  supportOpen: boolean;
  supportSeen: string | null;
  supportAnchor: string;
}

export interface AupState {
  acceptedVersion: string | null;
  // Whether the accepted version is the current policy's.
  accepted: boolean;
}

// The sign-in state as the host shows it: whether credentials are present,
// never the credentials themselves.
export interface SessionState {
  mode: "local" | "byok" | "lumra";
  hasLumraToken: boolean;
  hasAnthropicKey: boolean;
  managedAi: boolean;
  ecosystem: boolean;
  authHydrated: boolean;
  authReady: boolean;
}

export interface StoreStates {
  preferences: PreferencesState;
  uiFlags: UiFlagsState;
  aup: AupState;
  projects: ProjectsState;
  pipeline: PipelineState;
  session: SessionState;
  account: AccountState;
  phoneNotes: PhoneNotesState;
  checkup: CheckupState;
  customDomain: CustomDomainState;
  statusPanel: StatusPanelState;
  assistant: AssistantState;
  webEdit: WebEditState;
}
export type StoreName = keyof StoreStates;

const defaults: StoreStates = {
  preferences: { theme: "system", fontSize: "md", locale: "tr", telemetryConsent: false },
  uiFlags: { accountOpen: false, discoverOpen: false, supportOpen: false, supportSeen: null, supportAnchor: "" },
  aup: { acceptedVersion: null, accepted: false },
  projects: { projects: [] },
  pipeline: pipelineDefaults,
  session: {
    mode: "local",
    hasLumraToken: false,
    hasAnthropicKey: false,
    managedAi: false,
    ecosystem: false,
    authHydrated: false,
    authReady: false,
  },
  account: accountDefaults,
  phoneNotes: phoneNotesDefaults,
  checkup: checkupDefaults,
  customDomain: customDomainDefaults,
  statusPanel: statusPanelDefaults,
  assistant: assistantDefaults,
  webEdit: webEditDefaults,
};

interface Mirror<N extends StoreName> {
  state: StoreStates[N];
  // True once the host has answered a snapshot: from then on its events rule.
  hostOwned: boolean;
  fetched: boolean;
  // True once the first snapshot request has been answered, either way.
  settled: boolean;
  subscribers: Set<() => void>;
}

const mirrors: { [N in StoreName]?: Mirror<N> } = {};

function mirror<N extends StoreName>(name: N): Mirror<N> {
  let found = mirrors[name] as Mirror<N> | undefined;
  if (!found) {
    found = { state: defaults[name], hostOwned: false, fetched: false, settled: false, subscribers: new Set() };
    (mirrors as Record<string, unknown>)[name] = found;
  }
  return found;
}

function notify(name: StoreName): void {
  for (const subscriber of mirror(name).subscribers) subscriber();
}

function publish<N extends StoreName>(name: N, state: StoreStates[N]): void {
  mirror(name).state = { ...defaults[name], ...state };
  notify(name);
}

function fetchSnapshot(name: StoreName): void {
  const target = mirror(name);
  invoke("store.snapshot", { name }).then(
    (state) => {
      target.hostOwned = true;
      target.settled = true;
      publish(name, state);
    },
    (error) => {
      console.warn(`[lumra] store ${name}: showing defaults, the host gave no snapshot:`, error);
      target.settled = true;
      notify(name);
    },
  );
}

on("store", (payload: { name: string; state: unknown }) => {
  if (payload.name in defaults) {
    const name = payload.name as StoreName;
    mirror(name).hostOwned = true;
    publish(name, payload.state as StoreStates[typeof name]);
  }
});

// Follows one store; answers its state and whether the host has answered yet.
function useMirror<N extends StoreName>(name: N): Mirror<N> {
  const target = mirror(name);
  const [, rerender] = useState(0);
  useEffect(() => {
    const changed = () => rerender((count) => count + 1);
    target.subscribers.add(changed);
    changed();
    if (!target.fetched) {
      target.fetched = true;
      fetchSnapshot(name);
    }
    return () => {
      target.subscribers.delete(changed);
    };
  }, [name]);
  return target;
}

export function useStore<N extends StoreName>(name: N): StoreStates[N] {
  return useMirror(name).state;
}

// False until the host has answered (or refused) the store's first snapshot.
export function useStoreSettled(name: StoreName): boolean {
  return useMirror(name).settled;
}

// Calls the host action "<store>.<action>". `local` is what the action does to
// the state; it is shown at once, and the host's snapshot replaces it. If the
// host refuses, a store the host owns is fetched again so the view shows the truth.
export function storeAction<N extends StoreName>(
  name: N,
  action: string,
  args: Record<string, unknown>,
  local: (state: StoreStates[N]) => StoreStates[N],
): void {
  const target = mirror(name);
  publish(name, local(target.state));
  invoke(`${name}.${action}`, args).catch((error) => {
    console.error(`[lumra] ${name}.${action} failed:`, error);
    if (target.hostOwned) fetchSnapshot(name);
  });
}
