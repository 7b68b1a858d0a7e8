import { useState } from "preact/hooks";
import { useT } from "../foundation/i18n";
import type { Catalogue } from "./catalogue";

// "What can Lumra do?": what it builds and what lies outside what it can build.
export function CapabilitiesPanel({ catalogue }: { catalogue: Catalogue | null }) {
  const t = useT();
  const [open, setOpen] = useState(false);

  return (
    <div class="capabilities">
      <button
        type="button"
        class="pipeline-link"
        aria-expanded={open}
        aria-controls="capabilities-list"
        onClick={() => setOpen(!open)}
      >
        {t(open ? "capabilities.hide" : "capabilities.toggle")}
      </button>
      {open && catalogue && (
        <div class="capabilities__panel" id="capabilities-list" data-testid="capabilities">
          <ul class="capabilities__list">
            {catalogue.capabilities.map((capability) => (
              <li key={capability.title}>
                <strong>{capability.title}</strong>
                <span class="capabilities__body">{capability.body}</span>
              </li>
            ))}
          </ul>
          <p class="capabilities__limits-title">{t("capabilities.limitsTitle")}</p>
          <ul class="capabilities__limits">
            {catalogue.limits.map((limit) => (
              <li key={limit}>{limit}</li>
            ))}
          </ul>
        </div>
      )}
    </div>
  );
}
