import { useT } from "../../foundation/i18n";
import { ModalDialog } from "../../foundation/ModalDialog";
import { openDomainDialog } from "../domain/domainState";

// The question before a change that asks for a new published address: the
// address is not in the product's code, so the change would not move it.
// Closing the dialog is the same as declining; connecting a domain of the
// user's own declines and opens the custom-domain dialog.
export function AddressChangeDialog({ host, onAnswer }: { host: string; onAnswer: (apply: boolean) => void }) {
  const t = useT();
  return (
    <ModalDialog
      title={t("build.iterate.urlWarnTitle")}
      width="md"
      closeLabel={t("build.iterate.urlWarnClose")}
      onClose={() => onAnswer(false)}
    >
      <p class="address-warning__text" data-testid="address-warning">
        {t("build.iterate.urlWarnBody", { host })}
      </p>
      <div class="pipeline-actions">
        <button
          type="button"
          class="button button--primary"
          data-testid="address-warning-domain"
          onClick={() => {
            onAnswer(false);
            openDomainDialog();
          }}
        >
          {t("build.iterate.urlWarnDomain")}
        </button>
        <button type="button" class="button" data-testid="address-warning-apply" onClick={() => onAnswer(true)}>
          {t("build.iterate.urlWarnAnyway")}
        </button>
      </div>
    </ModalDialog>
  );
}
