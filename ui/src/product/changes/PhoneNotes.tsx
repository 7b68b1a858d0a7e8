import { useState } from "preact/hooks";
import { useT } from "../../foundation/i18n";
import { useStore } from "../../foundation/store";
import { applyPhoneNote, dismissPhoneNote } from "./changeActions";

// The notes the user sent from the phone, each to apply as a change or to
// set aside. Shown only while there are any.
export function PhoneNotes() {
  const t = useT();
  const { notes } = useStore("phoneNotes");
  const [line, setLine] = useState<string | null>(null);
  if (notes.length === 0) return null;

  const apply = async (id: string) => {
    setLine(null);
    setLine(await applyPhoneNote(id));
  };

  return (
    <section class="changes__box phone-notes" data-testid="phone-notes" aria-labelledby="phone-notes-title">
      <h3 class="changes__kicker" id="phone-notes-title">
        {t("build.messages.title", { n: notes.length })}
      </h3>
      <ul class="phone-notes__list">
        {notes.map((note) => (
          <li key={note.id} class="phone-notes__note" data-testid="phone-note">
            <p class="phone-notes__text">{note.text}</p>
            <div class="pipeline-actions">
              <button
                type="button"
                class="button button--primary"
                data-testid="phone-note-apply"
                onClick={() => void apply(note.id)}
              >
                {t("build.messages.apply")}
              </button>
              <button
                type="button"
                class="button"
                data-testid="phone-note-dismiss"
                onClick={() => dismissPhoneNote(note.id)}
              >
                {t("build.messages.dismiss")}
              </button>
            </div>
          </li>
        ))}
      </ul>
      {line && (
        <p class="changes__line" role="alert" data-testid="phone-notes-line">
          {t(line)}
        </p>
      )}
    </section>
  );
}
