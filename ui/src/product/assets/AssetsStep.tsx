import { useState } from "preact/hooks";
import { useT } from "../../foundation/i18n";
import { AssetsDialog } from "./AssetsDialog";
import "./assets.css";

// The product tab's step towards the user's own images in place of the
// placeholders; its button opens the dialog that adds them.
export function AssetsStep() {
  const t = useT();
  const [open, setOpen] = useState(false);
  return (
    <section class="assets-step" data-testid="assets-step" aria-labelledby="assets-step-kicker">
      <h3 class="assets-step__kicker" id="assets-step-kicker">
        {t("assets.stepKicker")}
      </h3>
      <p>{t("assets.stepBody")}</p>
      <div class="pipeline-actions">
        <button type="button" class="button" data-testid="assets-cta" onClick={() => setOpen(true)}>
          {t("assets.cta")}
        </button>
      </div>
      {open && <AssetsDialog onClose={() => setOpen(false)} />}
    </section>
  );
}
