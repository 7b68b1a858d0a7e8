// Words one build-log entry in the interface language. The pipeline's own
// lines carry their text; the agent's are named by what they do.
import type { Translate } from "../foundation/i18n";
import type { BuildLogEntry } from "./pipelineState";

export function buildLogText(entry: BuildLogEntry, t: Translate): string {
  switch (entry.kind) {
    case "message":
      return entry.text ?? "";
    case "edit":
    case "create":
      return t(`build.log.${entry.kind}`, { path: entry.path ?? "" });
    case "run":
      return t(`build.log.run.${entry.label ?? "cmd"}`);
    case "search":
    case "plan":
      return t(`build.log.${entry.kind}`);
  }
}
