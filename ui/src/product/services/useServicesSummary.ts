import { useEffect, useRef, useState } from "preact/hooks";
import type { PipelineState } from "../../pipeline/pipelineState";
import { fetchSummary, type ServicesSummary } from "./servicesActions";

// The host's summary of the open product's keys, payments and admin panel,
// asked again with every new pipeline state (the answer is cheap). An answer
// overtaken by a later question is dropped.
export function useServicesSummary(state: PipelineState): ServicesSummary | null {
  const [summary, setSummary] = useState<ServicesSummary | null>(null);
  const asked = useRef(0);
  useEffect(() => {
    const question = ++asked.current;
    void fetchSummary().then((answer) => {
      if (question === asked.current && answer) setSummary(answer);
    });
  }, [state]);
  return summary;
}
