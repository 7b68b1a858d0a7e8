import { useState } from "preact/hooks";
import { useT } from "../foundation/i18n";
import { ModalDialog } from "../foundation/ModalDialog";
import { pipeline } from "./pipelineActions";

// Stop, after the user confirms that the progress so far will be lost.
export function StopBuildButton() {
  const t = useT();
  const [asking, setAsking] = useState(false);

  const stop = () => {
    setAsking(false);
    void pipeline.cancelBuild();
  };

  return (
    <>
      <button type="button" class="button" data-testid="build-stop" onClick={() => setAsking(true)}>
        {t("build.building.stop")}
      </button>
      {asking && (
        <ModalDialog
          title={t("build.building.stop")}
          width="md"
          closeLabel={t("build.building.keepGoing")}
          onClose={() => setAsking(false)}
        >
          <p class="stop-dialog__text">{t("build.building.stopConfirm")}</p>
          <div class="pipeline-actions">
            <button type="button" class="button" onClick={() => setAsking(false)}>
              {t("build.building.keepGoing")}
            </button>
            <button type="button" class="button stop-dialog__stop" data-testid="build-stop-confirm" onClick={stop}>
              {t("build.building.stop")}
            </button>
          </div>
        </ModalDialog>
      )}
    </>
  );
}
