// The host actions behind the browser edit flow. Every decision about a note
// is the host's; the view hands each note over as it came and puts the
// host's address question to the user.
import { invoke } from "../../bridge/bridge";

// A "lumra-web-edit" event's fields; a missing or mistyped one is sent empty,
// and the host decides what that means.
export interface WebEditEvent {
  id: string;
  note: string;
  project: string;
}

export function webEditEvent(payload: unknown): WebEditEvent {
  const fields = (payload ?? {}) as Record<string, unknown>;
  const text = (value: unknown) => (typeof value === "string" ? value : "");
  return { id: text(fields.id), note: text(fields.note), project: text(fields.project) };
}

export interface AddressQuestion {
  ticket: number;
  host: string;
}

// Answers the question to put to the user, or null when the host has
// decided the note alone (a refused call counts as that: the edit server
// then times the note out).
export async function sendWebEditNote(event: WebEditEvent): Promise<AddressQuestion | null> {
  try {
    const answer = await invoke<{ confirm: AddressQuestion } | null>("webEdit.note", { ...event });
    return answer?.confirm ?? null;
  } catch (error) {
    console.error("[lumra] webEdit.note failed:", error);
    return null;
  }
}

export function answerAddressQuestion(ticket: number, apply: boolean): void {
  invoke("webEdit.confirm", { ticket, apply }).catch((error) =>
    console.error("[lumra] webEdit.confirm failed:", error),
  );
}

export function openProductInBrowser(): void {
  invoke("webEdit.open").catch((error) => console.error("[lumra] webEdit.open failed:", error));
}
