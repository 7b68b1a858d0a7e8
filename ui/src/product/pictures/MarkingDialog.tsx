import { useEffect, useRef, useState } from "preact/hooks";
import { useT } from "../../foundation/i18n";
import { ModalDialog } from "../../foundation/ModalDialog";
import { notStartedLine } from "../changes/changeActions";
import { markColors, sendMarkedPicture, type MarkColor } from "./pictureActions";

const strokeWidth = 5; // in the picture's own pixels

type Point = { x: number; y: number };

// The pointer's place in the picture's own pixels: the surface is shown
// scaled to the dialog's width.
function picturePoint(canvas: HTMLCanvasElement, event: MouseEvent): Point {
  const box = canvas.getBoundingClientRect();
  return {
    x: ((event.clientX - box.left) / box.width) * canvas.width,
    y: ((event.clientY - box.top) / box.height) * canvas.height,
  };
}

// The marking itself: the picture at its natural size with the user's
// strokes over it, a note per colour used, and the request built from them.
// The dialog stays open until the host says whether the change started.
export function MarkingDialog({ picture, onClose }: { picture: string; onClose: () => void }) {
  const t = useT();
  const canvas = useRef<HTMLCanvasElement>(null);
  const image = useRef<HTMLImageElement | null>(null);
  const last = useRef<Point | null>(null);
  const drew = useRef(false);
  const [loaded, setLoaded] = useState(false);
  const [loadFailed, setLoadFailed] = useState(false);
  const [color, setColor] = useState<MarkColor>("red");
  const [used, setUsed] = useState<MarkColor[]>([]);
  const [notes, setNotes] = useState<Partial<Record<MarkColor, string>>>({});
  const [sending, setSending] = useState(false);
  const [line, setLine] = useState<string | null>(null);

  const drawPicture = () => {
    const surface = canvas.current;
    const source = image.current;
    if (!surface || !source) return;
    surface.getContext("2d")?.drawImage(source, 0, 0);
  };

  useEffect(() => {
    const source = new Image();
    source.onload = () => {
      const surface = canvas.current;
      if (!surface) return;
      surface.width = source.naturalWidth;
      surface.height = source.naturalHeight;
      image.current = source;
      drawPicture();
      setLoaded(true);
    };
    source.onerror = () => setLoadFailed(true);
    source.src = picture;
    return () => {
      source.onload = null;
      source.onerror = null;
    };
  }, [picture]);

  const begin = (event: MouseEvent) => {
    if (!loaded || event.button !== 0 || !canvas.current) return;
    last.current = picturePoint(canvas.current, event);
  };

  const draw = (event: MouseEvent) => {
    const surface = canvas.current;
    const from = last.current;
    if (!surface || !from) return;
    const context = surface.getContext("2d");
    if (!context) return;
    const to = picturePoint(surface, event);
    context.strokeStyle = markColors.find((entry) => entry.key === color)!.value;
    context.lineWidth = strokeWidth;
    context.lineCap = "round";
    context.lineJoin = "round";
    context.beginPath();
    context.moveTo(from.x, from.y);
    context.lineTo(to.x, to.y);
    context.stroke();
    last.current = to;
    drew.current = true;
  };

  // A colour's note field opens once its first stroke ends: opening it
  // mid-stroke could move the picture under the pointer.
  const end = () => {
    last.current = null;
    if (!drew.current) return;
    drew.current = false;
    setUsed((current) => (current.includes(color) ? current : [...current, color]));
  };

  const clear = () => {
    drawPicture();
    setUsed([]);
    setNotes({});
    setLine(null);
  };

  const name = (key: MarkColor) => t(`build.annotate.colors.${key}`);
  const missingNote = used.some((key) => (notes[key] ?? "").trim() === "");
  const ready = loaded && used.length > 0 && !missingNote && !sending;

  const submit = async () => {
    const surface = canvas.current;
    if (!ready || !surface) return;
    let png: string;
    try {
      png = surface.toDataURL("image/png");
    } catch (error) {
      // A picture the page may not read back (some SVGs) cannot be sent.
      console.error("[lumra] the marked picture could not be exported:", error);
      setLine("build.proof.error");
      return;
    }
    setSending(true);
    setLine(null);
    try {
      const outcome = await sendMarkedPicture(
        png,
        used.map((key) => ({ color: key, note: notes[key] ?? "" })),
      );
      // Busy keeps the marks for a moment later; a reason the whole screen
      // shows (sign-in, a missing tool) closes the dialog like a start.
      const notStarted = outcome === "started" ? null : notStartedLine(outcome);
      if (notStarted === null) return onClose();
      setLine(notStarted);
    } catch (error) {
      console.error("[lumra] pictures.send failed:", error);
      setLine("build.proof.error");
    } finally {
      setSending(false);
    }
  };

  return (
    <ModalDialog
      title={t("build.annotate.title")}
      width="xl"
      closeLabel={t("build.annotate.cancel")}
      closeOnOutsideClick
      onClose={onClose}
    >
      <div class="pictures__marking" data-testid="marking-dialog">
        <p class="pipeline-hint">{t("build.annotate.hint")}</p>
        {loadFailed && (
          <p class="pictures__load-error" role="alert" data-testid="marking-load-error">
            {t("build.annotate.loadError")}
          </p>
        )}
        <div class="pictures__colors" role="group" aria-label={t("build.annotate.pickColor")}>
          <span>{t("build.annotate.pickColor")}</span>
          {markColors.map((entry) => (
            <button
              key={entry.key}
              type="button"
              class={`pictures__swatch${entry.key === color ? " pictures__swatch--selected" : ""}`}
              style={{ background: entry.value }}
              aria-label={name(entry.key)}
              aria-pressed={entry.key === color}
              title={name(entry.key)}
              data-testid={`marking-color-${entry.key}`}
              onClick={() => setColor(entry.key)}
            />
          ))}
        </div>
        <canvas
          ref={canvas}
          class="pictures__surface"
          data-testid="marking-surface"
          onMouseDown={begin}
          onMouseMove={draw}
          onMouseUp={end}
          onMouseLeave={end}
        />
        {used.length === 0 ? (
          <p class="pipeline-hint" data-testid="marking-draw-first">
            {t("build.annotate.drawFirst")}
          </p>
        ) : (
          <div class="pictures__notes">
            {used.map((key) => (
              <label key={key} class="pictures__note">
                <span
                  class="pictures__dot"
                  style={{ background: markColors.find((entry) => entry.key === key)!.value }}
                  aria-hidden="true"
                />
                <textarea
                  rows={2}
                  class="changes__input changes__input--area pictures__note-input"
                  data-testid={`marking-note-${key}`}
                  aria-label={name(key)}
                  placeholder={t("build.annotate.colorNotePlaceholder", { color: name(key) })}
                  value={notes[key] ?? ""}
                  onInput={(event) => {
                    const value = event.currentTarget.value;
                    setNotes((current) => ({ ...current, [key]: value }));
                  }}
                />
              </label>
            ))}
          </div>
        )}
        {missingNote && (
          <p class="pictures__need-notes" data-testid="marking-need-notes">
            {t("build.annotate.needNotes")}
          </p>
        )}
        {line && (
          <p class="changes__line" role="alert" data-testid="marking-line">
            {t(line)}
          </p>
        )}
        <div class="pipeline-actions">
          <button
            type="button"
            class="button button--primary"
            data-testid="marking-submit"
            disabled={!ready}
            onClick={() => void submit()}
          >
            {t("build.annotate.submit")}
          </button>
          <button type="button" class="button" data-testid="marking-clear" onClick={clear}>
            {t("build.annotate.clear")}
          </button>
          <button type="button" class="button" data-testid="marking-cancel" onClick={onClose}>
            {t("build.annotate.cancel")}
          </button>
        </div>
      </div>
    </ModalDialog>
  );
}
