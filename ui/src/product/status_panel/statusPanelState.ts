// The "statusPanel" store as the host serves it: the product health panel
// of the open product with a backend, every choice already made. Labels are
// the flows' and tables' friendly names; an empty flow label means errors
// that named no flow.

export interface RepairLine {
  flow: string;
  outcome: "live" | "notLive" | "failed";
}

// A repair that ran: whether Lumra started it on its own, and when it ended
// (milliseconds since the epoch).
export interface PastRepair {
  flow: string;
  outcome: RepairLine["outcome"];
  automatic: boolean;
  atMs: number;
}

export interface RepairOffer {
  flow: string;
  // "$0.80"
  cost: string;
  // The most the repair may cost before it is stopped: "$3.00"
  cap: string;
}

export interface PanelNumbers {
  users: number;
  newUsers7d: number;
  // The amounts already written: "$1,234.5", "%4.2".
  revenue: { mrr: string; activeSubscribers: number; churn: string } | null;
}

export interface ProblemLine {
  label: string;
  count: number;
  // Milliseconds since the epoch, when the service said.
  lastAtMs: number | null;
  // The bar's length against the largest count, 0 to 1.
  share: number;
}

export interface StatusPanelState {
  shown: boolean;
  loading: boolean;
  failed: boolean;
  health: "up" | "down" | null;
  lastRepair: RepairLine | null;
  // Newest first.
  repairs: PastRepair[];
  offer: RepairOffer | null;
  numbers: PanelNumbers | null;
  records: { name: string; count: number }[];
  // None when the service keeps no error log; no lines means no errors.
  problems: { lines: ProblemLine[]; more: number } | null;
}

export const statusPanelDefaults: StatusPanelState = {
  shown: false,
  loading: false,
  failed: false,
  health: null,
  lastRepair: null,
  repairs: [],
  offer: null,
  numbers: null,
  records: [],
  problems: null,
};
