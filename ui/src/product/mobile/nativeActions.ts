// The phone-app group's actions. Each answers once the host has taken the
// call; a refused call is logged and the group stays as it is, so the user
// can try again. The group follows the request through the "pipeline" store.
import { invoke } from "../../bridge/bridge";

export type NativeArtifact = "apk" | "aab";

export interface NativeLinks {
  androidStudio: string;
  playConsole: string;
}

function call(action: string, args: Record<string, unknown> = {}): Promise<void> {
  return invoke(`native.${action}`, args).then(
    () => undefined,
    (error) => console.error(`[lumra] native.${action} failed:`, error),
  );
}

export const native = {
  package: (artifact: NativeArtifact, language: string, tryAnyway = false) =>
    call(artifact === "apk" ? "packageApk" : "packageAab", { language, tryAnyway }),
  cancel: () => call("cancel"),
  // The output folder of the package the last request made.
  openFolder: () => call("openFolder"),
  openStudioPage: () => call("openStudioPage"),
  links: () =>
    invoke<NativeLinks>("native.links", {}).catch((error: unknown) => {
      console.error("[lumra] native.links failed:", error);
      return null;
    }),
};
