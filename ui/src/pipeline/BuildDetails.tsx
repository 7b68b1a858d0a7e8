import { useLayoutEffect, useRef } from "preact/hooks";
import { useT } from "../foundation/i18n";
import { buildLogText } from "./buildLogText";
import type { BuildLogEntry } from "./pipelineState";

// How many of the newest log entries the details show.
const shownEntries = 40;

// The newest lines of the build log, oldest first, each worded in the
// interface language; the list keeps its newest line in view.
export function BuildDetails({ log }: { log: BuildLogEntry[] }) {
  const t = useT();
  const list = useRef<HTMLOListElement>(null);
  useLayoutEffect(() => {
    if (list.current) list.current.scrollTop = list.current.scrollHeight;
  }, [log]);

  return (
    <ol class="build-details" id="build-details" data-testid="build-details" ref={list} tabIndex={0}>
      {log.slice(-shownEntries).map((entry, index) => (
        <li key={index} class={`build-details__entry build-details__entry--${entry.kind}`}>
          {buildLogText(entry, t)}
        </li>
      ))}
    </ol>
  );
}
