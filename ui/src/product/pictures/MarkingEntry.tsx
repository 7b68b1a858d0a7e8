import { useState } from "preact/hooks";
import { useT } from "../../foundation/i18n";
import { preview } from "../previewActions";
import { MarkingDialog } from "./MarkingDialog";
import { MarkingGuide } from "./MarkingGuide";
import { capturePage, pickPicture } from "./pictureActions";
import { setPictureFailed } from "./pictureError";
import "./pictures.css";

type Stage = { kind: "idle" } | { kind: "guide" } | { kind: "marking"; picture: string };

// The product tab's way to show a change on a picture: the guide to getting
// a picture of the product, then the marking dialog with it.
export function MarkingEntry({ previewRunning }: { previewRunning: boolean }) {
  const t = useT();
  const [stage, setStage] = useState<Stage>({ kind: "idle" });
  const [picking, setPicking] = useState(false);
  const [capturing, setCapturing] = useState(false);

  const start = () => {
    setPictureFailed(false);
    // The running product opens in the browser, ready for a screenshot.
    if (previewRunning) void preview.openInBrowser();
    setStage({ kind: "guide" });
  };

  const prepare = async (take: () => Promise<string | null>, setBusy: (busy: boolean) => void) => {
    setBusy(true);
    try {
      const picture = await take();
      if (picture !== null) setStage({ kind: "marking", picture });
    } catch (error) {
      console.error("[lumra] preparing the picture failed:", error);
      setStage({ kind: "idle" });
      setPictureFailed(true);
    } finally {
      setBusy(false);
    }
  };

  const close = () => setStage({ kind: "idle" });

  return (
    <section class="changes__box pictures" data-testid="marking-entry">
      <button
        type="button"
        class="button"
        data-testid="marking-open"
        disabled={picking || capturing}
        onClick={start}
      >
        {t("build.annotate.open")}
      </button>
      <p class="pipeline-hint">{t("build.annotate.openHint")}</p>
      {stage.kind === "guide" && (
        <MarkingGuide
          previewRunning={previewRunning}
          picking={picking}
          capturing={capturing}
          onOpenProduct={() => void preview.openInBrowser()}
          onPick={() => void prepare(pickPicture, setPicking)}
          onCapture={() => void prepare(capturePage, setCapturing)}
          onClose={close}
        />
      )}
      {stage.kind === "marking" && <MarkingDialog picture={stage.picture} onClose={close} />}
    </section>
  );
}
