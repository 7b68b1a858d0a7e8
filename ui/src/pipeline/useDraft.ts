// A text field whose value lives in a host store. The field keeps what is
// typed; each edit goes to the host, and the store's echoes of those edits
// are recognised and passed over, so a late echo of an older value never
// rewinds the field under the user's fingers. A change the user did not
// type (a reset, a restored idea) replaces the field's text.
import { useEffect, useRef, useState } from "preact/hooks";

export function followStore(sent: string[], stored: string): { adopt: boolean; sent: string[] } {
  const echoed = sent.lastIndexOf(stored);
  if (echoed >= 0) return { adopt: false, sent: sent.slice(echoed + 1) };
  return { adopt: true, sent };
}

export function useDraft(stored: string, send: (text: string) => Promise<void>) {
  const [draft, setDraft] = useState(stored);
  const sent = useRef<string[]>([]);
  const lastSend = useRef<Promise<void>>(Promise.resolve());

  useEffect(() => {
    const next = followStore(sent.current, stored);
    sent.current = next.sent;
    if (next.adopt) setDraft(stored);
  }, [stored]);

  const edit = (text: string) => {
    setDraft(text);
    sent.current.push(text);
    lastSend.current = send(text);
  };
  // Settles once the host has taken the latest edit.
  const flushed = () => lastSend.current;
  return { draft, edit, flushed };
}
