import { useState } from "preact/hooks";
import { useT } from "../../foundation/i18n";
import { ModalDialog } from "../../foundation/ModalDialog";
import { saveKeys, type RequiredKey } from "./servicesActions";

type Outcome = { kind: "saved" } | { kind: "failed"; text: string };

// One masked row per key the product's functions read. A save sends the
// filled rows; the rows saved are marked and emptied, whatever happened to
// the rest.
export function ServiceKeysDialog({
  keys,
  paymentBeta,
  onClose,
}: {
  keys: RequiredKey[];
  paymentBeta: boolean;
  onClose: () => void;
}) {
  const t = useT();
  const [values, setValues] = useState<Record<string, string>>({});
  const [savedHere, setSavedHere] = useState<string[]>([]);
  const [saving, setSaving] = useState(false);
  const [outcome, setOutcome] = useState<Outcome | null>(null);
  const filled = Object.fromEntries(Object.entries(values).filter(([, value]) => value.trim() !== ""));
  const nothingTyped = Object.keys(filled).length === 0;

  const save = async () => {
    setSaving(true);
    setOutcome(null);
    const answer = await saveKeys(filled);
    setSaving(false);
    if (!answer) {
      setOutcome({ kind: "failed", text: t("serviceSecrets.failed") });
      return;
    }
    setSavedHere((before) => [...before, ...answer.saved]);
    setValues((before) => Object.fromEntries(Object.entries(before).filter(([name]) => !answer.saved.includes(name))));
    setOutcome(answer.error === null ? { kind: "saved" } : { kind: "failed", text: answer.error });
  };

  return (
    <ModalDialog title={t("serviceSecrets.title")} width="md" closeLabel={t("serviceSecrets.close")} onClose={onClose}>
      <div class="services" data-testid="service-keys-dialog">
        <p>{t("serviceSecrets.intro")}</p>
        {paymentBeta && (
          <div class="services__beta" role="note" data-testid="service-keys-beta">
            <strong>{t("serviceSecrets.paymentBetaTag")}</strong>
            <p>{t("serviceSecrets.paymentBeta")}</p>
          </div>
        )}
        {keys.map(({ name, saved }) => {
          const known = saved || savedHere.includes(name);
          return (
            <label class="services__key" key={name} data-testid="service-key-row">
              <span class="services__key-name">
                <code>{name}</code>
                {known && (
                  <span class="services__saved" data-testid="service-key-saved">
                    {t("serviceSecrets.savedTag")}
                  </span>
                )}
              </span>
              <input
                class="services__input"
                type="password"
                autocomplete="off"
                spellcheck={false}
                name={name}
                data-testid={`service-key-${name}`}
                placeholder={t(known ? "serviceSecrets.savedPlaceholder" : "serviceSecrets.placeholder")}
                value={values[name] ?? ""}
                onInput={(event) => {
                  const value = event.currentTarget.value;
                  setValues((before) => ({ ...before, [name]: value }));
                }}
              />
            </label>
          );
        })}
        <p class="pipeline-hint">{t("serviceSecrets.privacyHint")}</p>
        <div class="pipeline-actions">
          <button
            type="button"
            class="button button--primary"
            data-testid="service-keys-save"
            disabled={saving || nothingTyped}
            onClick={() => void save()}
          >
            {t("serviceSecrets.save")}
          </button>
        </div>
        {outcome && (
          <p
            class={outcome.kind === "saved" ? "services__ok" : "services__error"}
            role={outcome.kind === "saved" ? "status" : "alert"}
            data-testid="service-keys-outcome"
          >
            {outcome.kind === "saved" ? t("serviceSecrets.saved") : outcome.text}
          </p>
        )}
      </div>
    </ModalDialog>
  );
}
