import { useT } from "../foundation/i18n";
import { useStore } from "../foundation/store";
import { BalanceAmount } from "./BalanceAmount";

interface Props {
  open: boolean;
  onToggle: () => void;
}

// The button at the top-left corner names what pays for the AI: the balance
// once it is known, else a connected key, else just the account.
export function AccountButton({ open, onToggle }: Props) {
  const t = useT();
  const session = useStore("session");
  const { balanceMicros, balanceTone } = useStore("account");
  const showsBalance = session.hasLumraToken && session.managedAi && balanceMicros !== null && balanceTone !== null;

  return (
    <button
      type="button"
      class="account-button"
      data-testid="account-button"
      aria-expanded={open}
      aria-controls="account-dropdown"
      onClick={onToggle}
    >
      {showsBalance ? (
        <BalanceAmount micros={balanceMicros} tone={balanceTone} />
      ) : (
        t(session.hasAnthropicKey ? "account.byok.badge" : "account.title")
      )}
    </button>
  );
}
