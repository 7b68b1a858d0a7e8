// The "customDomain" store as the host serves it: the custom-domain dialog of
// the open product, and its actions.
import { storeAction } from "../../foundation/store";

export type DomainPhase = "needDeploy" | "loading" | "idle" | "error" | "pending" | "active";

export interface DnsRecord {
  type: string;
  name: string;
  value: string;
}

export interface CustomDomainState {
  open: boolean;
  phase: DomainPhase;
  domain: string;
  records: DnsRecord[];
  // A text key of the bundles, or a refusal already worded for the user.
  errorKey: string | null;
  error: string | null;
  working: boolean;
}

export const customDomainDefaults: CustomDomainState = {
  open: false,
  phase: "idle",
  domain: "",
  records: [],
  errorKey: null,
  error: null,
  working: false,
};

export function openDomainDialog(): void {
  storeAction("customDomain", "open", {}, () => ({ ...customDomainDefaults, open: true, phase: "loading" }));
}

export function closeDomainDialog(): void {
  storeAction("customDomain", "close", {}, () => customDomainDefaults);
}

export function connectDomain(domain: string): void {
  storeAction("customDomain", "connect", { domain }, (state) => ({ ...state, working: true }));
}

export function refreshDomain(): void {
  storeAction("customDomain", "refresh", {}, (state) => ({ ...state, working: true }));
}

export function changeDomain(): void {
  storeAction("customDomain", "change", {}, (state) => ({
    ...state,
    phase: "idle",
    records: [],
    errorKey: null,
    error: null,
    working: false,
  }));
}
