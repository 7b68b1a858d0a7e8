import { useEffect, useRef, useState } from "preact/hooks";
import { checkSlug, filterSlug } from "./publishActions";
import type { SlugAvailability } from "./publishState";

export type SlugStatus = "checking" | SlugAvailability;

const checkDelayMs = 500;

// The address input of the publish block. Every keystroke goes through the
// host's filter and its answer becomes the text; the availability is asked
// 500 ms after the last change, and a newer change, or another product,
// drops what an older one would have shown. The text starts as the
// product's suggestion and follows it until the user types.
export function useSlugInput(productId: string, suggestion: string) {
  const [text, setText] = useState("");
  const [status, setStatus] = useState<SlugStatus | null>(null);
  const product = useRef<string | null>(null);
  const typed = useRef(false);
  const settled = useRef("");
  const changes = useRef(0);
  const keystrokes = useRef(0);
  const timer = useRef<ReturnType<typeof setTimeout>>();

  // `fresh` asks again even for the text already asked about.
  const settle = (next: string, fresh = false) => {
    setText(next);
    if (next === settled.current && !fresh) return;
    settled.current = next;
    const change = ++changes.current;
    clearTimeout(timer.current);
    const slug = next.trim();
    if (!slug) {
      setStatus(null);
      return;
    }
    setStatus("checking");
    const asked = productId;
    timer.current = setTimeout(async () => {
      const answer = await checkSlug(slug);
      if (change !== changes.current || product.current !== asked) return;
      if (answer && answer.productId !== asked) return;
      setStatus(answer?.availability ?? "unknown");
    }, checkDelayMs);
  };

  useEffect(() => {
    if (product.current !== productId) {
      product.current = productId;
      typed.current = false;
      keystrokes.current++;
      settle(suggestion, true);
    } else if (!typed.current && suggestion !== settled.current) {
      settle(suggestion);
    }
  }, [productId, suggestion]);

  useEffect(() => () => clearTimeout(timer.current), []);

  const onInput = (raw: string) => {
    typed.current = true;
    // Shown as typed until the filter answers, so a redraw meanwhile keeps it.
    setText(raw);
    const keystroke = ++keystrokes.current;
    const asked = productId;
    void filterSlug(raw).then((filtered) => {
      if (keystroke === keystrokes.current && product.current === asked) settle(filtered);
    });
  };

  return { text, status, onInput };
}
