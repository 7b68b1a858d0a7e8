import { useEffect, useRef, useState } from "preact/hooks";
import { copyText } from "./clipboard";

const copiedFor = 1600;

// Copies a text from a click and marks which copy button did it for a
// moment, so that button can say "Copied". Answers the mark shown (null when
// none) and the copy action; a copy that fails marks nothing.
export function useCopiedMark(): [string | null, (mark: string, text: string) => Promise<void>] {
  const [copied, setCopied] = useState<string | null>(null);
  const timer = useRef<number>();
  useEffect(() => () => window.clearTimeout(timer.current), []);

  const copy = async (mark: string, text: string) => {
    if (!(await copyText(text))) return;
    setCopied(mark);
    window.clearTimeout(timer.current);
    timer.current = window.setTimeout(() => setCopied(null), copiedFor);
  };
  return [copied, copy];
}
