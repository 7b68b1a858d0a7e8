import { useState } from "preact/hooks";
import { invoke } from "../bridge/bridge";
import { useT } from "../foundation/i18n";
import { pipeline } from "../pipeline/pipelineActions";

// The end of the product screen: the product's folder in the file manager
// (or its path to copy, when no file manager opens), what the runs cost, and
// the way to a new product.
export function ProductFooter({ projectDir, cost }: { projectDir: string | null; cost: string | null }) {
  const t = useT();
  const [pathShown, setPathShown] = useState(false);

  const openFolder = (folder: string) =>
    invoke("open_path", { path: folder }).catch((error) => {
      console.warn("[lumra] the product folder did not open:", error);
      setPathShown(true);
    });

  return (
    <footer class="product-footer" data-testid="product-footer">
      {projectDir &&
        (pathShown ? (
          <p class="product-footer__path" data-testid="product-folder-path">
            {projectDir}
          </p>
        ) : (
          <button
            type="button"
            class="pipeline-link"
            data-testid="open-product-folder"
            onClick={() => void openFolder(projectDir)}
          >
            {t("build.done.location")}
          </button>
        ))}
      {cost && (
        <p class="pipeline-hint" data-testid="product-cost">
          {`${t("build.done.cost")}: ${cost}`}
        </p>
      )}
      <div class="pipeline-actions">
        <button type="button" class="button" data-testid="new-product" onClick={() => void pipeline.reset()}>
          {t("build.done.again")}
        </button>
      </div>
    </footer>
  );
}
