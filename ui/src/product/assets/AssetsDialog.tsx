import { useState } from "preact/hooks";
import { useT } from "../../foundation/i18n";
import { ModalDialog } from "../../foundation/ModalDialog";
import { Spinner } from "../../pipeline/Spinner";
import { applyAssets, pickAssets } from "./assetActions";

// Picking the user's own images, which the host copies into the product at
// once, and asking for them to be placed. The dialog stays open, with its
// list and note, when the request could not start; it closes once the
// request started or the screen itself shows why it did not.
export function AssetsDialog({ onClose }: { onClose: () => void }) {
  const t = useT();
  const [paths, setPaths] = useState<string[]>([]);
  const [description, setDescription] = useState("");
  const [copying, setCopying] = useState(false);
  const [applying, setApplying] = useState(false);
  const [failed, setFailed] = useState(false);
  const [line, setLine] = useState<string | null>(null);

  const pick = async () => {
    setCopying(true);
    setFailed(false);
    setLine(null);
    const picked = await pickAssets();
    setCopying(false);
    if (!picked) return;
    setPaths((current) => [...current, ...picked.added.filter((path) => !current.includes(path))]);
    setFailed(picked.error);
  };

  const apply = async () => {
    setApplying(true);
    setLine(null);
    const applied = await applyAssets(paths, description);
    setApplying(false);
    if (applied.started || !applied.line) onClose();
    else setLine(applied.line);
  };

  return (
    <ModalDialog title={t("assets.title")} width="md" closeLabel={t("assets.close")} onClose={onClose}>
      <div class="assets" data-testid="assets-dialog">
        <p>{t("assets.intro")}</p>
        <div class="pipeline-actions">
          <button type="button" class="button" data-testid="assets-pick" disabled={copying} onClick={() => void pick()}>
            {copying && <Spinner />}
            {t("assets.pick")}
          </button>
        </div>
        {paths.length > 0 && (
          <ul class="assets__list" data-testid="assets-list">
            {paths.map((path) => (
              <li key={path} class="assets__item">
                <span class="assets__dot" aria-hidden="true" />
                <code data-testid="assets-path">{path}</code>
              </li>
            ))}
          </ul>
        )}
        {failed && (
          <p class="assets__error" role="alert" data-testid="assets-error">
            {t("assets.error")}
          </p>
        )}
        {paths.length > 0 && (
          <input
            type="text"
            class="assets__input"
            data-testid="assets-description"
            aria-label={t("assets.descPlaceholder")}
            placeholder={t("assets.descPlaceholder")}
            value={description}
            onInput={(event) => setDescription(event.currentTarget.value)}
          />
        )}
        {line && (
          <p class="assets__line" role="alert" data-testid="assets-line">
            {t(line)}
          </p>
        )}
        <div class="pipeline-actions">
          <button
            type="button"
            class="button button--primary"
            data-testid="assets-apply"
            disabled={paths.length === 0 || copying || applying}
            onClick={() => void apply()}
          >
            {t("assets.apply")}
          </button>
          <button type="button" class="button" data-testid="assets-close" onClick={onClose}>
            {t("assets.close")}
          </button>
        </div>
      </div>
    </ModalDialog>
  );
}
