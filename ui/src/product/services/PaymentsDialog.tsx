import { useState } from "preact/hooks";
import { useCopiedMark } from "../../foundation/useCopiedMark";
import { useT } from "../../foundation/i18n";
import { ModalDialog } from "../../foundation/ModalDialog";
import { enablePayments, type Currency, type Interval } from "./servicesActions";

const currencies: { value: Currency; label: string }[] = [
  { value: "usd", label: "USD" },
  { value: "eur", label: "EUR" },
  { value: "try", label: "TRY" },
];

// Subscriptions through the user's own Stripe account: the webhook address to
// register there, then the two secrets and the price. Before the product is
// live there is no webhook address, and the dialog only asks to publish.
export function PaymentsDialog({ webhookUrl, onClose }: { webhookUrl: string | null; onClose: () => void }) {
  const t = useT();
  const [stripeSecret, setStripeSecret] = useState("");
  const [webhookSecret, setWebhookSecret] = useState("");
  const [amount, setAmount] = useState("9");
  const [currency, chooseCurrency] = useState<Currency>("usd");
  const [interval, chooseInterval] = useState<Interval>("month");
  const [working, setWorking] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [enabled, setEnabled] = useState(false);
  const [copied, copy] = useCopiedMark();

  const enable = async () => {
    setWorking(true);
    setError(null);
    const answer = await enablePayments({ stripeSecret, webhookSecret, amount, currency, interval });
    setWorking(false);
    if (answer?.ok) setEnabled(true);
    else setError(answer?.errorKey ? t(answer.errorKey) : (answer?.error ?? t("payments.failed")));
  };

  const body = () => {
    if (webhookUrl === null) {
      return (
        <p class="services__note" data-testid="payments-need-deploy">
          {t("payments.needDeploy")}
        </p>
      );
    }
    if (enabled) {
      return (
        <p class="services__ok" role="status" data-testid="payments-success">
          {t("payments.success")}
        </p>
      );
    }
    const blank = stripeSecret.trim() === "" || webhookSecret.trim() === "";
    return (
      <>
        <p>{t("payments.intro")}</p>
        <h3 class="services__step">{t("payments.step1")}</h3>
        <div class="services__webhook">
          <code data-testid="payments-webhook">{webhookUrl}</code>
          <button
            type="button"
            class="button"
            data-testid="payments-copy"
            onClick={() => void copy("webhook", webhookUrl)}
          >
            {t(copied === "webhook" ? "payments.copied" : "payments.copy")}
          </button>
        </div>
        <p class="pipeline-hint">{t("payments.step1hint")}</p>
        <h3 class="services__step">{t("payments.step2")}</h3>
        <input
          class="services__input"
          type="password"
          autocomplete="off"
          spellcheck={false}
          aria-label={t("payments.stripeSecretLabel")}
          placeholder="sk_live_… / sk_test_…"
          data-testid="payments-stripe-secret"
          value={stripeSecret}
          onInput={(event) => setStripeSecret(event.currentTarget.value)}
        />
        <input
          class="services__input"
          type="password"
          autocomplete="off"
          spellcheck={false}
          aria-label={t("payments.webhookSecretLabel")}
          placeholder="whsec_…"
          data-testid="payments-webhook-secret"
          value={webhookSecret}
          onInput={(event) => setWebhookSecret(event.currentTarget.value)}
        />
        <div class="services__price">
          <input
            class="services__input"
            type="text"
            inputMode="decimal"
            autocomplete="off"
            aria-label={t("payments.amount")}
            placeholder={t("payments.amount")}
            data-testid="payments-amount"
            value={amount}
            onInput={(event) => setAmount(event.currentTarget.value)}
          />
          <select
            class="services__select"
            aria-label={t("payments.currency")}
            data-testid="payments-currency"
            value={currency}
            onChange={(event) => chooseCurrency(event.currentTarget.value as Currency)}
          >
            {currencies.map(({ value, label }) => (
              <option key={value} value={value}>
                {label}
              </option>
            ))}
          </select>
          <select
            class="services__select"
            aria-label={t("payments.interval")}
            data-testid="payments-interval"
            value={interval}
            onChange={(event) => chooseInterval(event.currentTarget.value as Interval)}
          >
            <option value="month">{t("payments.monthly")}</option>
            <option value="year">{t("payments.yearly")}</option>
          </select>
        </div>
        <div class="pipeline-actions">
          <button
            type="button"
            class="button button--primary"
            data-testid="payments-enable"
            disabled={working || blank}
            onClick={() => void enable()}
          >
            {t("payments.enable")}
          </button>
        </div>
        {error !== null && (
          <p class="services__error" role="alert" data-testid="payments-error">
            {error}
          </p>
        )}
      </>
    );
  };

  return (
    <ModalDialog title={t("payments.title")} width="md" closeLabel={t("payments.close")} onClose={onClose}>
      <div class="services" data-testid="payments-dialog">
        {body()}
      </div>
    </ModalDialog>
  );
}
