// What Lumra can and cannot build, and the project types, in the interface
// language, as the host's catalogue gives them. Asked once per language.
import { useContext, useEffect, useState } from "preact/hooks";
import { invoke } from "../bridge/bridge";
import { LocaleContext } from "../foundation/i18n";
import type { Locale } from "../foundation/store";
import type { ProjectType } from "./pipelineState";

export interface Catalogue {
  capabilities: { title: string; body: string }[];
  limits: string[];
  projectTypes: ProjectType[];
}

const asked = new Map<Locale, Promise<Catalogue | null>>();

function catalogueIn(locale: Locale): Promise<Catalogue | null> {
  let answer = asked.get(locale);
  if (!answer) {
    answer = invoke<Catalogue>("app.catalogue").catch((error) => {
      console.error("[lumra] app.catalogue failed:", error);
      // Ask again next time rather than keep the failure.
      asked.delete(locale);
      return null;
    });
    asked.set(locale, answer);
  }
  return answer;
}

// Null until the host answers, and after a failure.
export function useCatalogue(): Catalogue | null {
  const locale = useContext(LocaleContext);
  const [catalogue, setCatalogue] = useState<Catalogue | null>(null);
  useEffect(() => {
    let current = true;
    catalogueIn(locale).then((answer) => current && setCatalogue(answer));
    return () => {
      current = false;
    };
  }, [locale]);
  return catalogue;
}
