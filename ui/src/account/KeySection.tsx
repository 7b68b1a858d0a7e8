import { useState } from "preact/hooks";
import { useT } from "../foundation/i18n";
import { useStore } from "../foundation/store";
import { account } from "./accountActions";
import { KeyEntryForm } from "./KeyEntryForm";

// The user's own Anthropic key: connected with a way to remove it, or the form to add one.
export function KeySection({ onDirtyChange }: { onDirtyChange: (dirty: boolean) => void }) {
  const t = useT();
  const session = useStore("session");
  const [removing, setRemoving] = useState(false);

  if (!session.hasAnthropicKey) return <KeyEntryForm onDirtyChange={onDirtyChange} />;

  const remove = () => {
    setRemoving(true);
    void account.removeKey().finally(() => setRemoving(false));
  };

  return (
    <div class="account-section" data-testid="key-connected">
      <p class="account-text">{t("account.byok.connected")}</p>
      <button type="button" class="button" data-testid="key-remove" disabled={removing} onClick={remove}>
        {t("account.byok.disconnect")}
      </button>
      {session.hasLumraToken && session.managedAi && <p class="account-hint">{t("account.byok.disconnectHint")}</p>}
    </div>
  );
}
