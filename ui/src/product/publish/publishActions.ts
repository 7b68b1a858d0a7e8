// The host actions behind the publish block. A publish answers at once and
// its progress arrives with the pipeline store; a refused call is logged and
// the block stays as it is, so the user can try again.
import { invoke } from "../../bridge/bridge";
import type { SlugAvailability } from "./publishState";

export type AccountPage = "ship" | "hosting" | "subscriptions" | "live";

function logged(name: string) {
  return (error: unknown) => console.error(`[lumra] ${name} failed:`, error);
}

// Without a slug the host publishes to the product's existing address.
export function startPublish(slug?: string, force = false): void {
  const args: { slug?: string; force?: boolean } = {};
  if (slug) args.slug = slug;
  if (force) args.force = true;
  invoke("publish.start", args).catch(logged("publish.start"));
}

export function dismissGate(): void {
  invoke("publish.dismissGate", {}).catch(logged("publish.dismissGate"));
}

// Opens one of the account's pages, or the live address, in the browser.
export function openPage(page: AccountPage): void {
  invoke("publish.openPage", { page }).catch(logged("publish.openPage"));
}

// Typed text as an address may hold it; the text itself when the host cannot
// answer, so typing never stalls.
export function filterSlug(text: string): Promise<string> {
  return invoke<{ text: string }>("publish.filterSlug", { text }).then(
    (answer) => answer.text,
    (error) => {
      logged("publish.filterSlug")(error);
      return text;
    },
  );
}

// A check that fails to answer counts as "unknown", as the host's own
// failures do.
export function checkSlug(slug: string): Promise<{ productId: string; availability: SlugAvailability } | null> {
  return invoke<{ productId: string; availability: SlugAvailability }>("publish.checkSlug", { slug }).catch(
    (error) => {
      logged("publish.checkSlug")(error);
      return null;
    },
  );
}
