import { useLayoutEffect, useRef, useState } from "preact/hooks";
import { useT } from "../../foundation/i18n";
import { reportProblem } from "./changeActions";

// A problem told in the user's own words, for the host to diagnose and fix.
// The form opens on request and closes empty once sent or cancelled; the
// keyboard focus follows it in and back out.
export function ReportBox() {
  const t = useT();
  const [open, setOpen] = useState(false);
  const [text, setText] = useState("");
  const input = useRef<HTMLTextAreaElement>(null);
  const opener = useRef<HTMLButtonElement>(null);
  const toggled = useRef(false);
  const blank = text.trim() === "";

  useLayoutEffect(() => {
    if (open) input.current?.focus();
    else if (toggled.current) opener.current?.focus();
  }, [open]);

  const toggle = (next: boolean) => {
    toggled.current = true;
    setOpen(next);
    if (!next) setText("");
  };

  const submit = () => {
    if (blank) return;
    reportProblem(text);
    toggle(false);
  };

  return (
    <section class="changes__box" data-testid="report-box" aria-labelledby="report-box-kicker">
      <h3 class="changes__kicker" id="report-box-kicker">
        {t("build.report.kicker")}
      </h3>
      <p class="pipeline-text">{t("build.report.zoneBody")}</p>
      {open ? (
        <form
          class="changes__form"
          data-testid="report-form"
          onSubmit={(event) => {
            event.preventDefault();
            submit();
          }}
        >
          <label class="changes__prompt" for="report-input">
            {t("build.report.prompt")}
          </label>
          <textarea
            id="report-input"
            ref={input}
            class="changes__input changes__input--area"
            data-testid="report-input"
            rows={3}
            placeholder={t("build.report.placeholder")}
            value={text}
            onInput={(event) => setText(event.currentTarget.value)}
          />
          <div class="pipeline-actions">
            <button type="submit" class="button button--primary" data-testid="report-submit" disabled={blank}>
              {t("build.report.submit")}
            </button>
            <button type="button" class="button" data-testid="report-cancel" onClick={() => toggle(false)}>
              {t("build.report.cancel")}
            </button>
          </div>
          <p class="pipeline-hint">{t("build.report.hint")}</p>
        </form>
      ) : (
        <div class="pipeline-actions">
          <button type="button" class="button" ref={opener} data-testid="report-open" onClick={() => toggle(true)}>
            {t("build.report.open")}
          </button>
        </div>
      )}
    </section>
  );
}
