import type { ComponentChildren } from "preact";
import { useLayoutEffect, useRef } from "preact/hooks";
import "./modal.css";

const focusable =
  'a[href], button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

interface Props {
  title: string;
  onClose: () => void;
  width?: "md" | "lg" | "xl";
  // The accessible name of the close button, from the caller's own namespace.
  closeLabel: string;
  // Whether a press on the dimmed page around the dialog closes it.
  closeOnOutsideClick?: boolean;
  children: ComponentChildren;
}

// An overlay dialog: Escape closes it, Tab and Shift+Tab stay inside it, and
// focus goes back where it was when it closes.
export function ModalDialog({ title, onClose, width = "lg", closeLabel, closeOnOutsideClick = false, children }: Props) {
  const dialog = useRef<HTMLDivElement>(null);
  const close = useRef(onClose);
  close.current = onClose;

  useLayoutEffect(() => {
    const before = document.activeElement as HTMLElement | null;
    // Start in the content; the close button only when the content has nothing to focus.
    const first =
      dialog.current?.querySelector<HTMLElement>(`.modal__body :is(${focusable})`) ??
      dialog.current?.querySelector<HTMLElement>(focusable);
    (first ?? dialog.current)?.focus();
    return () => before?.focus?.();
  }, []);

  // A button that disables itself (while it saves, say) drops the focus to
  // the page; Escape still closes the dialog then. Listening from the moment
  // the dialog is drawn, so an Escape pressed at once is not lost.
  useLayoutEffect(() => {
    const onPageKeyDown = (event: KeyboardEvent) => {
      if (event.key === "Escape" && (document.activeElement === null || document.activeElement === document.body))
        close.current();
    };
    document.addEventListener("keydown", onPageKeyDown);
    return () => document.removeEventListener("keydown", onPageKeyDown);
  }, []);

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === "Escape") {
      event.stopPropagation();
      close.current();
      return;
    }
    if (event.key !== "Tab" || !dialog.current) return;
    const items = Array.from(dialog.current.querySelectorAll<HTMLElement>(focusable));
    if (items.length === 0) {
      event.preventDefault();
      return;
    }
    const index = items.indexOf(document.activeElement as HTMLElement);
    const next = event.shiftKey
      ? index <= 0 ? items.length - 1 : index - 1
      : index === items.length - 1 ? 0 : index + 1;
    event.preventDefault();
    items[next].focus();
  };

  return (
    <div
      class="modal"
      data-testid="modal-backdrop"
      onMouseDown={(event) => {
        // A press that starts inside the dialog and ends outside (a drag) is not one.
        if (closeOnOutsideClick && event.target === event.currentTarget) close.current();
      }}
    >
      <div
        ref={dialog}
        class={`modal__dialog modal__dialog--${width}`}
        role="dialog"
        aria-modal="true"
        aria-label={title}
        tabIndex={-1}
        onKeyDown={onKeyDown}
      >
        <header class="modal__header">
          <h2 class="modal__title">{title}</h2>
          <button type="button" class="modal__close" aria-label={closeLabel} title={closeLabel} onClick={() => close.current()}>
            ×
          </button>
        </header>
        <div class="modal__body">{children}</div>
      </div>
    </div>
  );
}
