import { useEffect, useRef, useState } from "preact/hooks";
import { useT } from "../foundation/i18n";
import { account, invalidKeyError } from "./accountActions";
import { useLinks } from "./links";
import "./account.css";

// Every Anthropic API key starts with this; it is the only check made
// before saving, so a mistyped paste is caught without asking Anthropic.
const keyPrefix = "sk-ant-";

type Problem = "invalid" | "saveFailed" | null;

interface Props {
  // Told whether the field holds text that is not saved yet.
  onDirtyChange?: (dirty: boolean) => void;
}

// The user's own Anthropic key: the field, and the three steps to get one.
export function KeyEntryForm({ onDirtyChange }: Props) {
  const t = useT();
  const links = useLinks();
  const [draft, setDraft] = useState("");
  const [saving, setSaving] = useState(false);
  const [problem, setProblem] = useState<Problem>(null);
  const [stepsShown, setStepsShown] = useState(true);
  // State updates land after the next render; a second Enter must see the save at once.
  const savingNow = useRef(false);
  const reportDirty = useRef(onDirtyChange);
  reportDirty.current = onDirtyChange;

  const blank = draft.trim() === "";
  useEffect(() => reportDirty.current?.(!blank), [blank]);
  // A form that goes away (the key was saved elsewhere) holds nothing unsaved.
  useEffect(() => () => reportDirty.current?.(false), []);

  const submit = async () => {
    const key = draft.trim();
    if (savingNow.current || key === "") return;
    if (!key.startsWith(keyPrefix)) {
      setProblem("invalid");
      return;
    }
    savingNow.current = true;
    setSaving(true);
    try {
      await account.saveKey(key);
      setDraft("");
      setProblem(null);
    } catch (error) {
      console.error("[lumra] account.saveKey failed:", error);
      setProblem(error === invalidKeyError ? "invalid" : "saveFailed");
    } finally {
      savingNow.current = false;
      setSaving(false);
    }
  };

  const step = (textKey: string, href: string | undefined) => (
    <a class="key-entry__step" href={href}>
      {t(textKey)}
    </a>
  );

  return (
    <div class="key-entry" data-testid="key-entry">
      <p class="key-entry__prompt">{t("account.byok.prompt")}</p>
      <form
        class="key-entry__form"
        onSubmit={(event) => {
          event.preventDefault();
          void submit();
        }}
      >
        <input
          type="password"
          class="account-field"
          data-testid="key-entry-input"
          autocomplete="off"
          spellcheck={false}
          aria-label={t("account.byok.prompt")}
          placeholder={t("account.byok.placeholder")}
          value={draft}
          onInput={(event) => {
            setDraft(event.currentTarget.value);
            setProblem(null);
          }}
        />
        {problem === "invalid" && (
          <p class="account-line account-line--danger" role="alert" data-testid="key-entry-invalid">
            {t("account.byok.invalid")}
          </p>
        )}
        {problem === "saveFailed" && (
          <p class="account-line account-line--danger" role="alert" data-testid="key-entry-save-failed">
            {t("account.byok.saveFailed")}
          </p>
        )}
        <button
          type="submit"
          class="button button--primary"
          data-testid="key-entry-connect"
          disabled={blank || saving}
        >
          {t("account.byok.connect")}
        </button>
      </form>
      <button
        type="button"
        class="pipeline-link key-entry__toggle"
        aria-expanded={stepsShown}
        onClick={() => setStepsShown(!stepsShown)}
      >
        {t(stepsShown ? "account.byok.steps.hide" : "account.byok.steps.toggle")}
      </button>
      {stepsShown && (
        <ol class="key-entry__steps" data-testid="key-entry-steps">
          <li>{step("account.byok.steps.s1", links?.anthropicConsole)}</li>
          <li>
            {step("account.byok.steps.s2", links?.anthropicBilling)}
            <span class="key-entry__warn">{t("account.byok.steps.s2warn")}</span>
          </li>
          <li>{step("account.byok.steps.s3", links?.anthropicKeys)}</li>
        </ol>
      )}
      <p class="account-hint">{t("account.byok.hint")}</p>
    </div>
  );
}
