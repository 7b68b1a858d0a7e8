import { useEffect, useRef } from "preact/hooks";
import { uiFlags } from "../foundation/actions";
import { useT } from "../foundation/i18n";
import { useStore } from "../foundation/store";
import { AccountButton } from "./AccountButton";
import { AccountProblemLine } from "./AccountProblemLine";
import { CloudSection } from "./CloudSection";
import { KeySection } from "./KeySection";
import { TelemetryConsent } from "./TelemetryConsent";
import "./account.css";

// The account button at the top-left corner and its drop-down: the user's
// own key, the Lumra account, the diagnostics consent and the way to support.
// The host refreshes the configuration and the balance whenever it opens or closes.
export function AccountPanel() {
  const t = useT();
  const open = useStore("uiFlags").accountOpen;
  const { problem } = useStore("account");
  const panel = useRef<HTMLDivElement>(null);
  // A half-typed key must not vanish because the user clicked beside the panel.
  const keyDirty = useRef(false);

  const close = () => {
    keyDirty.current = false;
    uiFlags.setAccountOpen(false);
  };

  useEffect(() => {
    if (!open) return;
    const pressed = (event: MouseEvent) => {
      if (keyDirty.current || panel.current?.contains(event.target as Node)) return;
      close();
    };
    const key = (event: KeyboardEvent) => {
      if (event.key === "Escape") close();
    };
    document.addEventListener("mousedown", pressed);
    document.addEventListener("keydown", key);
    return () => {
      document.removeEventListener("mousedown", pressed);
      document.removeEventListener("keydown", key);
    };
  }, [open]);

  const openSupport = () => {
    close();
    uiFlags.openSupport(null, "");
  };

  return (
    <div class="account-panel" ref={panel}>
      <AccountButton open={open} onToggle={() => (open ? close() : uiFlags.setAccountOpen(true))} />
      {problem && !open && (
        <div class="account-panel__notice">
          <AccountProblemLine problem={problem} />
        </div>
      )}
      {open && (
        <div class="account-dropdown" id="account-dropdown" data-testid="account-dropdown">
          {problem && <AccountProblemLine problem={problem} />}
          <KeySection onDirtyChange={(dirty) => (keyDirty.current = dirty)} />
          <p class="account-divider">
            <span>{t("account.managed.divider")}</span>
          </p>
          <CloudSection />
          <TelemetryConsent />
          <button
            type="button"
            class="pipeline-link account-support"
            data-testid="account-support"
            onClick={openSupport}
          >
            {t("account.support")}
          </button>
        </div>
      )}
    </div>
  );
}
