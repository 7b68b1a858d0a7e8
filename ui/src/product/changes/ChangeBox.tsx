import { useState } from "preact/hooks";
import { useT } from "../../foundation/i18n";
import { AddressChangeDialog } from "./AddressChangeDialog";
import { requestChange } from "./changeActions";

interface AddressQuestion {
  host: string;
  answer: (apply: boolean) => void;
}

// One sentence that changes the product. The box empties as soon as the
// sentence is sent; a request that could not start comes back to the box
// (unless something new was typed meanwhile) with the reason under it.
export function ChangeBox() {
  const t = useT();
  const [draft, setDraft] = useState("");
  const [line, setLine] = useState<string | null>(null);
  const [question, setQuestion] = useState<AddressQuestion | null>(null);
  const blank = draft.trim() === "";

  const confirmAddress = (host: string) =>
    new Promise<boolean>((resolve) =>
      setQuestion({
        host,
        answer: (apply) => {
          setQuestion(null);
          resolve(apply);
        },
      }),
    );

  const send = async () => {
    if (blank) return;
    const text = draft;
    setDraft("");
    setLine(null);
    const notStarted = await requestChange(text, confirmAddress);
    if (notStarted) {
      setLine(notStarted);
      setDraft((current) => (current === "" ? text : current));
    }
  };

  return (
    <section class="changes__box" data-testid="change-box" aria-labelledby="change-box-kicker">
      <h3 class="changes__kicker" id="change-box-kicker">
        {t("build.iterate.changeKicker")}
      </h3>
      <form
        class="changes__form"
        onSubmit={(event) => {
          event.preventDefault();
          void send();
        }}
      >
        <label class="changes__prompt" for="change-input">
          {t("build.iterate.prompt")}
        </label>
        <div class="changes__row">
          <input
            id="change-input"
            type="text"
            class="changes__input"
            data-testid="change-input"
            placeholder={t("build.iterate.placeholder")}
            value={draft}
            onInput={(event) => {
              setDraft(event.currentTarget.value);
              setLine(null);
            }}
          />
          <button type="submit" class="button button--primary" data-testid="change-apply" disabled={blank}>
            {t("build.iterate.apply")}
          </button>
        </div>
      </form>
      {line && (
        <p class="changes__line" role="alert" data-testid="change-line">
          {t(line)}
        </p>
      )}
      <p class="pipeline-hint">{t("build.iterate.changeExpect")}</p>
      {question && <AddressChangeDialog host={question.host} onAnswer={question.answer} />}
    </section>
  );
}
