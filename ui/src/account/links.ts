// The outside pages the account screens point to. The host knows the
// addresses; they are asked for once and shared by every screen.
import { useEffect, useState } from "preact/hooks";
import { invoke } from "../bridge/bridge";

export interface Links {
  claudeDocs: string;
  nodeDownload: string;
  anthropicConsole: string;
  anthropicBilling: string;
  anthropicKeys: string;
  accountPage: string;
  cloudHost: string;
}

let known: Links | null = null;
let asking: Promise<Links> | null = null;

function fetchLinks(): Promise<Links> {
  if (!asking) {
    asking = invoke<Links>("account.links").then(
      (links) => (known = links),
      (error) => {
        // A later screen asks again; until then the links have no address.
        asking = null;
        console.error("[lumra] account.links failed:", error);
        throw error;
      },
    );
  }
  return asking;
}

// The addresses, or null until the host has answered.
export function useLinks(): Links | null {
  const [links, setLinks] = useState(known);
  useEffect(() => {
    if (known) return;
    let current = true;
    fetchLinks().then(
      (answer) => current && setLinks(answer),
      () => undefined,
    );
    return () => {
      current = false;
    };
  }, []);
  return links;
}
