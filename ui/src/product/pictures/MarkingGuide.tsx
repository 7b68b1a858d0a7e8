import { useT } from "../../foundation/i18n";
import { ModalDialog } from "../../foundation/ModalDialog";

interface Props {
  previewRunning: boolean;
  picking: boolean;
  capturing: boolean;
  onOpenProduct: () => void;
  onPick: () => void;
  onCapture: () => void;
  onClose: () => void;
}

// How to get a picture of the product to mark: a screenshot taken with the
// system's own tool and picked from disk, or, while the product runs, a
// picture of its start page taken here.
export function MarkingGuide({ previewRunning, picking, capturing, onOpenProduct, onPick, onCapture, onClose }: Props) {
  const t = useT();
  const working = picking || capturing;
  return (
    <ModalDialog
      title={t("build.annotate.guide.title")}
      width="md"
      closeLabel={t("build.annotate.guide.cancel")}
      closeOnOutsideClick
      onClose={onClose}
    >
      <div class="pictures__guide" data-testid="marking-guide">
        <p>{t("build.annotate.guide.body")}</p>
        <p class="pipeline-hint">{t("build.annotate.guide.howto")}</p>
        <div class="pipeline-actions">
          <button
            type="button"
            class="button button--primary"
            data-testid="marking-pick"
            disabled={working}
            onClick={onPick}
          >
            {picking ? "…" : t("build.annotate.guide.pick")}
          </button>
          {previewRunning && (
            <button
              type="button"
              class="button"
              data-testid="marking-capture"
              disabled={working}
              onClick={onCapture}
            >
              {capturing ? "…" : t("build.annotate.guide.capture")}
            </button>
          )}
          {previewRunning && (
            <button type="button" class="button" data-testid="marking-open-product" onClick={onOpenProduct}>
              {t("build.annotate.guide.openApp")}
            </button>
          )}
          <button type="button" class="button" data-testid="marking-guide-cancel" onClick={onClose}>
            {t("build.annotate.guide.cancel")}
          </button>
        </div>
      </div>
    </ModalDialog>
  );
}
