import { useState } from "preact/hooks";
import { useT } from "../../foundation/i18n";
import { PaymentsDialog } from "./PaymentsDialog";
import { ServiceKeysDialog } from "./ServiceKeysDialog";
import type { ServicesSummary } from "./servicesActions";

// The grow tab's entries to payments and the service keys, each opening its
// dialog, as the host's summary offers them.
export function GrowEntries({ summary }: { summary: ServicesSummary }) {
  const t = useT();
  const [open, setOpen] = useState<"keys" | "payments" | null>(null);
  const close = () => setOpen(null);
  const missing = summary.missingKeys.length;
  return (
    <>
      {(summary.paymentsOffered || missing > 0) && (
        <div class="pipeline-actions">
          {summary.paymentsOffered && (
            <button type="button" class="button" data-testid="payments-cta" onClick={() => setOpen("payments")}>
              {t("payments.enableCta")}
            </button>
          )}
          {missing > 0 && (
            <button type="button" class="button" data-testid="service-keys-cta" onClick={() => setOpen("keys")}>
              {t("serviceSecrets.cta", { count: missing })}
            </button>
          )}
        </div>
      )}
      {open === "keys" && (
        <ServiceKeysDialog keys={summary.requiredKeys} paymentBeta={summary.paymentBeta} onClose={close} />
      )}
      {open === "payments" && <PaymentsDialog webhookUrl={summary.webhookUrl} onClose={close} />}
    </>
  );
}
