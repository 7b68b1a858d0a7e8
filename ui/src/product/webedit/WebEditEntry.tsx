import { useT } from "../../foundation/i18n";
import { useStore } from "../../foundation/store";
import { openProductInBrowser } from "./webEditActions";
import "./webedit.css";

// The product tab's way to change the product while looking at it: it opens
// in the browser with the edit panel, starting its preview first if needed.
export function WebEditEntry() {
  const t = useT();
  const { openPending } = useStore("webEdit");
  return (
    <div class="web-edit" data-testid="web-edit">
      <button
        type="button"
        class="button"
        data-testid="web-edit-open"
        aria-busy={openPending}
        onClick={openProductInBrowser}
      >
        {t("build.webEdit.open")}
      </button>
      <p class="pipeline-hint">{t("build.webEdit.hint")}</p>
    </div>
  );
}

// What came of opening the product or of a note sent from the browser.
export function WebEditLine() {
  const t = useT();
  const { line } = useStore("webEdit");
  if (!line) return null;
  return (
    <p class="changes__line" role="status" data-testid="web-edit-line">
      {t(line)}
    </p>
  );
}
