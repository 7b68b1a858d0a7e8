import { preferences } from "../foundation/actions";
import { useT } from "../foundation/i18n";
import { useStore } from "../foundation/store";

// Whether a stuck build may send its content-free signature.
export function TelemetryConsent() {
  const t = useT();
  const { telemetryConsent } = useStore("preferences");
  return (
    <label class="telemetry-consent">
      <input
        type="checkbox"
        data-testid="telemetry-consent"
        checked={telemetryConsent}
        onChange={(event) => preferences.setTelemetryConsent(event.currentTarget.checked)}
      />
      <span>
        <span class="telemetry-consent__label">{t("account.telemetry.label")}</span>
        <span class="account-hint">{t("account.telemetry.hint")}</span>
      </span>
    </label>
  );
}
