import { BuildScreen } from "./BuildScreen";
import { PreferencesBar } from "./PreferencesBar";
import { PreferencesProvider } from "./PreferencesProvider";
import { useStore, useStoreSettled } from "./store";
import { UsagePolicyScreen } from "./UsagePolicyScreen";
import { currentPolicyVersion } from "./usagePolicy";
import { useCrashTestTrigger } from "./useCrashTestTrigger";

// Decides which screen fills the window; the preferences stay reachable on all.
export function AppRoot() {
  useCrashTestTrigger();
  const { acceptedVersion } = useStore("aup");
  // Until the host says whether the policy was accepted, show neither screen.
  const policyKnown = useStoreSettled("aup");

  return (
    <PreferencesProvider>
      {policyKnown && (acceptedVersion === currentPolicyVersion ? <BuildScreen /> : <UsagePolicyScreen />)}
      <PreferencesBar />
    </PreferencesProvider>
  );
}
