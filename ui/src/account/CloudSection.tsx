import { useState } from "preact/hooks";
import { useT } from "../foundation/i18n";
import { useStore } from "../foundation/store";
import { account } from "./accountActions";
import { BalanceAmount } from "./BalanceAmount";
import { useLinks } from "./links";
import { TokenPaste } from "./TokenPaste";

// The balance line: the amount, "…" while it loads, or a way to ask again.
function BalanceLine() {
  const t = useT();
  const { balanceMicros, balanceTone, balanceLoading } = useStore("account");
  const retry = () => void account.refreshBalance();
  let amount;
  if (balanceLoading) amount = t("account.balanceLoading");
  else if (balanceMicros === null || balanceTone === null)
    amount = (
      <button type="button" class="pipeline-link" data-testid="balance-retry" onClick={retry}>
        {t("account.balanceRetry")}
      </button>
    );
  else amount = <BalanceAmount micros={balanceMicros} tone={balanceTone} />;

  return (
    <p class="account-balance">
      <span class="account-caption">{t("account.balance")}</span>
      <span data-testid="account-balance">{amount}</span>
    </p>
  );
}

function SignedIn() {
  const t = useT();
  const { managedAi } = useStore("session");
  const links = useLinks();
  return (
    <div class="account-section" data-testid="signed-in">
      {managedAi ? (
        <>
          <BalanceLine />
          <a class="button button--primary" data-testid="add-credits" href={links?.accountPage}>
            {t("account.addCredits")}
          </a>
        </>
      ) : (
        <p class="account-text">{t("account.byokAiNote")}</p>
      )}
      <button type="button" class="button" data-testid="sign-out" onClick={() => account.signOut()}>
        {t("account.signOut")}
      </button>
    </div>
  );
}

function SignedOut() {
  const t = useT();
  const { signInPending } = useStore("account");
  const [browserFailed, setBrowserFailed] = useState(false);

  const connect = () => {
    setBrowserFailed(false);
    account.startBrowserSignIn().catch((error) => {
      console.error("[lumra] account.startBrowserSignIn failed:", error);
      setBrowserFailed(true);
    });
  };

  return (
    <div class="account-section" data-testid="signed-out">
      <p class="account-text">{t("account.signedOut.prompt")}</p>
      <button type="button" class="button button--primary" data-testid="browser-sign-in" onClick={connect}>
        {t("account.signedOut.browserConnect")}
      </button>
      {signInPending && (
        <p class="account-hint account-waiting" role="status" data-testid="sign-in-pending">
          {t("account.signedOut.waiting")}
        </p>
      )}
      {browserFailed && (
        <p class="account-line account-line--danger" role="alert" data-testid="browser-sign-in-failed">
          {t("account.signedOut.browserFailed")}
        </p>
      )}
      <p class="account-hint">{t("account.signedOut.browserHint")}</p>
      <TokenPaste />
    </div>
  );
}

// The Lumra account: its balance and a way out when connected, the ways in when not.
export function CloudSection() {
  return useStore("session").hasLumraToken ? <SignedIn /> : <SignedOut />;
}
