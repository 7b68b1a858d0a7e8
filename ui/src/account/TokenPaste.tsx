import { useState } from "preact/hooks";
import { useT } from "../foundation/i18n";
import { account } from "./accountActions";

// The way in without the browser: a token copied from the account page.
export function TokenPaste() {
  const t = useT();
  const [shown, setShown] = useState(false);
  const [draft, setDraft] = useState("");
  const token = draft.trim();

  const submit = () => {
    if (token === "") return;
    setDraft("");
    void account.saveToken(token);
  };

  return (
    <>
      <button
        type="button"
        class="pipeline-link account-small-link"
        data-testid="paste-toggle"
        aria-expanded={shown}
        onClick={() => setShown(!shown)}
      >
        {t("account.signedOut.pasteToggle")}
      </button>
      {shown && (
        <form
          class="token-paste"
          onSubmit={(event) => {
            event.preventDefault();
            submit();
          }}
        >
          <input
            type="password"
            class="account-field"
            data-testid="paste-input"
            autocomplete="off"
            spellcheck={false}
            aria-label={t("account.signedOut.placeholder")}
            placeholder={t("account.signedOut.placeholder")}
            value={draft}
            onInput={(event) => setDraft(event.currentTarget.value)}
          />
          <button type="submit" class="button" data-testid="paste-connect" disabled={token === ""}>
            {t("account.signedOut.connect")}
          </button>
        </form>
      )}
    </>
  );
}
