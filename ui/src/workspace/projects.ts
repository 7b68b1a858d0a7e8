// The user's products as the host serves them ("projects" store), the order
// the home screen lists them in, and the host actions a card starts.
import { invoke } from "../bridge/bridge";

export interface ProjectSummary {
  id: string;
  idea: string;
  // The card's name from the host; empty when the record gives none.
  displayName: string;
  deployUrl?: string;
  deployStale: boolean;
  testStatus: "pass" | "fail" | "skipped" | null;
  createdAt: number;
}

export interface ProjectsState {
  projects: ProjectSummary[];
}

// Live products first, each group in registry order (newest first).
export function listOrder(projects: ProjectSummary[]): ProjectSummary[] {
  return [...projects.filter((p) => p.deployUrl), ...projects.filter((p) => !p.deployUrl)];
}

// The host name of a live address, or the address itself when it is not one.
export function hostName(url: string): string {
  try {
    return new URL(url).hostname || url;
  } catch {
    return url;
  }
}

export function openSavedProduct(id: string): void {
  invoke("pipeline.openSavedProduct", { id }).catch((error) =>
    console.error("[lumra] openSavedProduct:", error),
  );
}

// Runs the removal conversation (the host asks with its own dialogs) and
// settles when it ends; the list follows the registry by itself.
export function removeProduct(id: string): Promise<void> {
  return invoke("projects.remove", { id }).then(
    () => undefined,
    (error) => console.error("[lumra] removeProduct:", error),
  );
}
