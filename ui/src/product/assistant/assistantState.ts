// The "assistant" store as the host serves it: the help panel, its
// conversation and what it offers.

export type AssistantStep = "publish" | "checkup" | "iterate" | "support" | "wait" | "none";

export interface AssistantEntry {
  who: "user" | "assistant";
  // The question or the answer as written, or, with textKey, an i18n key.
  text: string;
  textKey: boolean;
  next: AssistantStep;
}

export interface AssistantState {
  open: boolean;
  entries: AssistantEntry[];
  waiting: boolean;
  noProject: boolean;
  // i18n keys of the suggested questions.
  suggestions: string[];
  // Whether the Help button is shown.
  offered: boolean;
}

export const assistantDefaults: AssistantState = {
  open: false,
  entries: [],
  waiting: false,
  noProject: true,
  suggestions: [],
  offered: false,
};
