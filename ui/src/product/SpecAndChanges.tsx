import type { ComponentChildren } from "preact";
import { useId, useState } from "preact/hooks";
import { useT } from "../foundation/i18n";
import { MarkdownView } from "../foundation/MarkdownView";
import "../pipeline/review-spec.css";

// A section that opens under its title; closed at first.
function Collapsible({ title, testId, children }: { title: string; testId: string; children: ComponentChildren }) {
  const [open, setOpen] = useState(false);
  const body = useId();
  return (
    <section class="collapsible" data-testid={testId}>
      <button
        type="button"
        class="collapsible__toggle"
        aria-expanded={open}
        aria-controls={body}
        onClick={() => setOpen(!open)}
      >
        <span class="collapsible__triangle" aria-hidden="true">
          {open ? "▼" : "▶"}
        </span>
        {title}
      </button>
      {open && <div id={body}>{children}</div>}
    </section>
  );
}

// The product's specification as the user reads it, and its latest changes.
export function SpecAndChanges({ spec, changelog }: { spec: string | null; changelog: string[] }) {
  const t = useT();
  return (
    <>
      {spec && (
        <Collapsible title={t("build.done.spec")} testId="product-spec">
          {/* Focusable so the keyboard can scroll a long specification. */}
          <div class="spec-box" tabIndex={0}>
            <MarkdownView markdown={spec} />
          </div>
        </Collapsible>
      )}
      {changelog.length > 0 && (
        <Collapsible title={t("build.done.changelog")} testId="product-changelog">
          <ul class="changelog">
            {changelog.map((line, index) => (
              <li key={index}>{line}</li>
            ))}
          </ul>
        </Collapsible>
      )}
    </>
  );
}
