import { uiFlags } from "../foundation/actions";
import { useT } from "../foundation/i18n";
import { useStore } from "../foundation/store";
import { KeyEntryForm } from "./KeyEntryForm";
import "./account.css";

// What stands around the idea box: nothing, a line saying a key is needed
// (nothing is connected yet), or a key form in its place (the sign-in cannot
// pay for the AI, as when the service runs no AI of its own).
export type IdeaGate = "open" | "keyHint" | "keyRequired";

export function useIdeaGate(): IdeaGate {
  const session = useStore("session");
  // Before the credentials are read nothing is known to be missing.
  if (!session.authHydrated) return "open";
  if (!session.authReady) return "keyRequired";
  return session.hasLumraToken || session.hasAnthropicKey ? "open" : "keyHint";
}

export function AuthGate() {
  const t = useT();
  return (
    <section class="auth-gate" data-testid="auth-gate">
      <p class="auth-gate__title">{t("build.authGate.title")}</p>
      <KeyEntryForm />
    </section>
  );
}

export function ByokHint() {
  const t = useT();
  return (
    <p class="byok-hint" data-testid="byok-hint">
      {t("build.byokHint.text")}{" "}
      <button type="button" class="pipeline-link" onClick={() => uiFlags.setAccountOpen(true)}>
        {t("build.byokHint.action")}
      </button>
    </p>
  );
}
