import { useState } from "preact/hooks";
import { useT } from "../foundation/i18n";
import { type ImageKind, pipeline } from "./pipelineActions";
import type { PipelineState } from "./pipelineState";
import { useDraft } from "./useDraft";
import { isWebAddress } from "./webAddress";

// The last part of a path, for a list a person reads.
function fileName(path: string): string {
  return path.split(/[\\/]/).pop() || path;
}

// Examples to take after and brand assets to use, behind a "+" toggle.
export function ReferenceInputs({ state }: { state: PipelineState }) {
  const t = useT();
  const [open, setOpen] = useState(false);
  const url = useDraft(state.referenceUrl, pipeline.setReferenceUrl);
  const urlInvalid = url.draft !== "" && !isWebAddress(url.draft);

  return (
    <div class="reference">
      <button
        type="button"
        class="pipeline-link"
        aria-expanded={open}
        aria-controls="reference-inputs"
        onClick={() => setOpen(!open)}
      >
        <span aria-hidden="true">{open ? "− " : "+ "}</span>
        {t("reference.detailToggle")}
      </button>
      {open && (
        <fieldset class="reference__panel" id="reference-inputs" data-testid="reference-inputs">
          <legend class="reference__legend">{t("reference.groupHeading")}</legend>
          <ImageList kind="reference" images={state.referenceImages} addLabel={t("reference.add")} />
          <ImageList kind="brand" images={state.brandImages} addLabel={t("reference.brandAdd")} />
          <input
            type="text"
            inputMode="url"
            spellcheck={false}
            class="reference__url"
            data-testid="reference-url"
            aria-label={t("reference.urlPlaceholder")}
            placeholder={t("reference.urlPlaceholder")}
            aria-invalid={urlInvalid}
            aria-describedby={urlInvalid ? "reference-url-invalid" : undefined}
            value={url.draft}
            onInput={(event) => url.edit(event.currentTarget.value)}
          />
          {urlInvalid && (
            <p class="reference__invalid" id="reference-url-invalid">
              {t("reference.urlInvalid")}
            </p>
          )}
        </fieldset>
      )}
    </div>
  );
}

function ImageList({ kind, images, addLabel }: { kind: ImageKind; images: string[]; addLabel: string }) {
  const t = useT();
  return (
    <div class="reference__images" data-image-kind={kind}>
      {images.length > 0 && (
        <ul class="reference__files" aria-label={addLabel}>
          {images.map((path) => (
            <li key={path} class="reference__file" title={path}>
              <span class="reference__file-name">{fileName(path)}</span>
              <button
                type="button"
                class="reference__remove"
                aria-label={`${t("reference.remove")}: ${fileName(path)}`}
                title={t("reference.remove")}
                onClick={() => pipeline.setImages(kind, images.filter((image) => image !== path))}
              >
                ✕
              </button>
            </li>
          ))}
        </ul>
      )}
      <button type="button" class="button reference__add" onClick={() => void pipeline.pickImages(kind)}>
        {addLabel}
      </button>
    </div>
  );
}
