import { useState } from "preact/hooks";
import { useT } from "../../foundation/i18n";
import { openAdmin } from "./servicesActions";

// The way into the product's admin panel, signed in: the host picks the
// running preview or the live product and opens the link in the browser.
export function AdminEntry() {
  const t = useT();
  const [working, setWorking] = useState(false);
  const [message, setMessage] = useState<string | null>(null);

  const open = async () => {
    setWorking(true);
    setMessage(null);
    const answer = await openAdmin();
    setWorking(false);
    if (answer?.outcome === "opened") return;
    setMessage(answer?.outcome === "needRun" ? t("build.admin.needRun") : (answer?.error ?? t("build.admin.failed")));
  };

  return (
    <div class="services__admin" data-testid="admin-entry">
      <p>{t("build.admin.prompt")}</p>
      <div class="pipeline-actions">
        <button
          type="button"
          class="button button--primary"
          data-testid="admin-open"
          disabled={working}
          onClick={() => void open()}
        >
          {t(working ? "build.admin.opening" : "build.admin.open")}
        </button>
      </div>
      <p class="pipeline-hint">{t("build.admin.hint")}</p>
      {message !== null && (
        <p class="services__error" role="alert" data-testid="admin-message">
          {message}
        </p>
      )}
    </div>
  );
}
