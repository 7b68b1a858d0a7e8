// The preview's actions. Each answers once the host has taken the call; a
// refused call is logged and the block stays as it is, so the user can try
// again. The block follows the preview through the "pipeline" store.
import { invoke } from "../bridge/bridge";

function call(action: string): Promise<void> {
  return invoke(`preview.${action}`).then(
    () => undefined,
    (error) => console.error(`[lumra] preview.${action} failed:`, error),
  );
}

export const preview = {
  start: () => call("start"),
  // Also ends an installation under way; it is done again at the next start.
  stop: () => call("stop"),
  // The running preview's address, in the default browser.
  openInBrowser: () => call("openInBrowser"),
};
