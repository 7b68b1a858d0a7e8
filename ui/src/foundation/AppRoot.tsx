import { BuildScreen } from "./BuildScreen";
import { PreferencesBar } from "./PreferencesBar";
import { PreferencesProvider } from "./PreferencesProvider";
import { useStore, useStoreSettled } from "./store";
import { UsagePolicyScreen } from "./UsagePolicyScreen";
import { useCrashTestTrigger } from "./useCrashTestTrigger";

// Decides which screen fills the window; the preferences stay reachable on all.
export function AppRoot() {
  useCrashTestTrigger();
  const { accepted } = useStore("aup");
  // Until the host says whether the policy was accepted, show neither screen.
  const policyKnown = useStoreSettled("aup");

  return (
    <PreferencesProvider>
      {policyKnown && (accepted ? <BuildScreen /> : <UsagePolicyScreen />)}
      <PreferencesBar />
    </PreferencesProvider>
  );
}
