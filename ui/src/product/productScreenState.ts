// The product screen as the host decides it (the "productScreen" member of
// the pipeline store), and the one action of its own: picking a tab. Text
// members named "text", "kicker", "heading" and "liveText" are i18n keys.
import { storeAction } from "../foundation/store";

export type Tone = "positive" | "warning" | "muted";
export type ProductTab = "product" | "status" | "grow" | "yours";
export type LiveState = "live" | "stale" | "suspended";

export interface Badge {
  text: string;
  tone: Tone;
}

export interface ProductHeaderState {
  name: string;
  idea: string;
  live: LiveState | null;
  liveText: string | null;
}

export interface ProductScreenState {
  // Present on the product screen, and over the other screens while a
  // registered product is open and nothing runs.
  header: ProductHeaderState | null;
  proof: { case: "issue" | "proven" | "weak"; kicker: string; heading: string };
  testBadge: Badge | null;
  reviewBadge: Badge | null;
  reviewNote: string | null;
  escalation: boolean;
  readiness: {
    ready: number;
    total: number;
    percent: number;
    steps: { item: string; ready: boolean }[];
  };
  recentHeals: number;
  liveAddress: string | null;
  tabs: { tab: ProductTab; attention: boolean }[];
  activeTab: ProductTab;
  networkInvitation: boolean;
  // "$" and the amount, or null when nothing was spent.
  cost: string | null;
  // Recent changes, newest first.
  changelog: string[];
}

// Shown at once; the host keeps the choice for the open product.
export function selectTab(tab: ProductTab): void {
  storeAction("pipeline", "selectProductTab", { tab }, (state) =>
    state.productScreen ? { ...state, productScreen: { ...state.productScreen, activeTab: tab } } : state,
  );
}
