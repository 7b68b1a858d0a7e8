import { useEffect, useState } from "preact/hooks";
import { useT } from "../foundation/i18n";
import { useStore } from "../foundation/store";
import { account } from "./accountActions";
import { useLinks } from "./links";
import "./account.css";

// Once per run: the version is asked the first time the main screen shows,
// and a dismissed warning stays away until the next start.
let checked = false;
let dismissed = false;

// A quiet warning that the installed Claude Code is old; it never stops a build.
export function ClaudeUpdateBanner() {
  const t = useT();
  const links = useLinks();
  const { claudeUpdate } = useStore("account");
  const [hidden, setHidden] = useState(dismissed);

  useEffect(() => {
    if (checked) return;
    checked = true;
    void account.checkClaudeUpdate();
  }, []);

  if (!claudeUpdate || hidden) return null;

  const dismiss = () => {
    dismissed = true;
    setHidden(true);
  };

  return (
    <div class="claude-update" role="status" data-testid="claude-update-banner">
      <p class="claude-update__text">
        {t("build.claudeUpdate.body", { version: claudeUpdate.version })}{" "}
        <a href={links?.claudeDocs}>{t("build.claudeUpdate.cta")}</a>
      </p>
      <button
        type="button"
        class="claude-update__dismiss"
        aria-label={t("build.claudeUpdate.dismiss")}
        title={t("build.claudeUpdate.dismiss")}
        onClick={dismiss}
      >
        ✕
      </button>
    </div>
  );
}
