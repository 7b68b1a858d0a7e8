// The user-facing wording of a pipeline error, from the host's classification
// in the interface language.
import { useContext, useEffect, useState } from "preact/hooks";
import { invoke } from "../bridge/bridge";
import { LocaleContext } from "../foundation/i18n";
import type { ErrorKind } from "./errorChoices";

export interface ErrorDescription {
  message: string;
  kind: ErrorKind;
  // The support page section for this kind ("#connection", …; empty for the top).
  anchor: string;
}

// Null while the host is asked. Without an answer the screen still offers its
// ways out, with no message and the kind "generic".
export function useErrorDescription(error: string | null): ErrorDescription | null {
  const locale = useContext(LocaleContext);
  const [description, setDescription] = useState<ErrorDescription | null>(null);

  useEffect(() => {
    let current = true;
    setDescription(null);
    invoke<ErrorDescription>("errors.describe", { error: error ?? "" }).then(
      (answer) => current && setDescription(answer),
      (failure) => {
        console.error("[lumra] errors.describe failed:", failure);
        if (current) setDescription({ message: "", kind: "generic", anchor: "" });
      },
    );
    return () => {
      current = false;
    };
  }, [error, locale]);

  return description;
}
