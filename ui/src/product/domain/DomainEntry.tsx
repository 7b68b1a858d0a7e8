import { useT } from "../../foundation/i18n";
import { openDomainDialog } from "./domainState";

// The grow tab's way to the product's own domain.
export function DomainEntry() {
  const t = useT();
  return (
    <div class="pipeline-actions">
      <button type="button" class="button" data-testid="domain-cta" onClick={openDomainDialog}>
        {t("domain.cta")}
      </button>
    </div>
  );
}
