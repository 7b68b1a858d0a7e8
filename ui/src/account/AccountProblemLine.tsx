import { useT } from "../foundation/i18n";
import { account } from "./accountActions";
import type { AccountProblem } from "./accountState";

const retries: Record<AccountProblem, () => void> = {
  keyRemoveFailed: () => void account.removeKey(),
  tokenRemoveFailed: () => account.signOut(),
  tokenSaveFailed: () => void account.retryTokenSave(),
};

// An account action that did not go through, what that means, and a way to
// repeat it or let it be.
export function AccountProblemLine({ problem }: { problem: AccountProblem }) {
  const t = useT();
  return (
    <div class="account-problem" role="alert" data-testid="account-problem" data-problem={problem}>
      <p class="account-problem__text">{t(`account.problem.${problem}`)}</p>
      <div class="account-problem__actions">
        <button
          type="button"
          class="button"
          data-testid="account-problem-retry"
          onClick={() => {
            account.dismissProblem();
            retries[problem]();
          }}
        >
          {t("account.problem.retry")}
        </button>
        <button
          type="button"
          class="account-problem__dismiss"
          data-testid="account-problem-dismiss"
          aria-label={t("account.problem.dismiss")}
          title={t("account.problem.dismiss")}
          onClick={() => account.dismissProblem()}
        >
          ✕
        </button>
      </div>
    </div>
  );
}
