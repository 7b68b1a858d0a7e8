import { useEffect, useState } from "preact/hooks";
import { on } from "../../bridge/bridge";
import { AddressChangeDialog } from "../changes/AddressChangeDialog";
import { answerAddressQuestion, sendWebEditNote, webEditEvent, type AddressQuestion } from "./webEditActions";

// Takes the notes the browser's edit panel sends for as long as the product
// screen stands, and answers the dialog the screen shows for a note that
// asks to move the published address (one at a time, in their order).
export function useWebEditNotes() {
  const [questions, setQuestions] = useState<AddressQuestion[]>([]);

  useEffect(
    () =>
      on("lumra-web-edit", (payload) => {
        void sendWebEditNote(webEditEvent(payload)).then((question) => {
          if (question) setQuestions((waiting) => [...waiting, question]);
        });
      }),
    [],
  );

  const question = questions[0];
  if (!question) return null;
  return (
    <AddressChangeDialog
      key={question.ticket}
      host={question.host}
      onAnswer={(apply) => {
        setQuestions((waiting) => waiting.filter((entry) => entry.ticket !== question.ticket));
        answerAddressQuestion(question.ticket, apply);
      }}
    />
  );
}
