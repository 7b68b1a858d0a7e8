// What the error screen shows for the pipeline's failed step, as the host
// decides it: the message in plain words, in the interface language, and the
// ways on from here.
import { useContext, useEffect, useState } from "preact/hooks";
import { invoke } from "../bridge/bridge";
import { LocaleContext } from "../foundation/i18n";
import type { PipelineState } from "./pipelineState";

export type ErrorKind = "generic" | "transient" | "config" | "billing";

export interface ErrorScreenContent {
  message: string;
  kind: ErrorKind;
  // The support page section for this kind ("#connection", …; empty for the top).
  anchor: string;
  // i18n keys.
  heading: string;
  hint: string | null;
  resetLabel: string;
  // The run "Continue where you left off" resumes.
  resumeLane: "build" | "iterate" | null;
  // "Back to your product" as the main way out, or beside a resume.
  backToProduct: "primary" | "secondary" | null;
  testConnection: boolean;
}

// Null while the host is asked; asked again whenever the failure or the
// interface language changes.
export function useErrorScreen(state: PipelineState): ErrorScreenContent | null {
  const locale = useContext(LocaleContext);
  const [content, setContent] = useState<ErrorScreenContent | null>(null);

  useEffect(() => {
    let current = true;
    setContent(null);
    invoke<ErrorScreenContent>("pipeline.errorScreen", {}).then(
      (answer) => current && setContent(answer),
      (failure) => console.error("[lumra] pipeline.errorScreen failed:", failure),
    );
    return () => {
      current = false;
    };
  }, [state.error, state.currentProjectId, state.projectDir, state.phaseMode, state.spec !== null, locale]);

  return content;
}
