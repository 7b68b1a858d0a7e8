import { useState } from "preact/hooks";
import { invoke } from "../../bridge/bridge";
import { useT } from "../../foundation/i18n";
import { GitHubDialog } from "./GitHubDialog";
import "./source.css";

interface Packed {
  archive: string;
  opened: boolean;
}

type Packing = { phase: "idle" } | { phase: "running" } | { phase: "done"; packed: Packed } | { phase: "failed" };

// The yours tab's source section: the product's folder, its code packed as a
// ZIP into that folder, and its code pushed to GitHub. Kept per product: the
// screen mounts it anew for each product folder.
export function SourceSection({ projectDir }: { projectDir: string }) {
  const t = useT();
  const [packing, setPacking] = useState<Packing>({ phase: "idle" });
  const [pushing, setPushing] = useState(false);

  const download = () => {
    setPacking({ phase: "running" });
    invoke<Packed>("source.download", {})
      .then((packed) => setPacking({ phase: "done", packed }))
      .catch((error) => {
        console.warn("[lumra] source.download failed:", error);
        setPacking({ phase: "failed" });
      });
  };
  const view = () =>
    invoke("open_path", { path: projectDir }).catch((error) =>
      console.warn("[lumra] the product folder did not open:", error),
    );

  return (
    <section class="card source" aria-labelledby="source-title" data-testid="source-section">
      <h3 class="source__title" id="source-title">
        {t("build.source.title")}
      </h3>
      <p class="pipeline-hint">{t("build.source.hint")}</p>
      <div class="pipeline-actions">
        <button
          type="button"
          class="button button--primary"
          data-testid="source-download"
          disabled={packing.phase === "running"}
          onClick={download}
        >
          {t(packing.phase === "running" ? "build.source.downloading" : "build.source.download")}
        </button>
        <button type="button" class="button" data-testid="source-view" onClick={() => void view()}>
          {t("build.source.view")}
        </button>
        <button type="button" class="button" data-testid="source-github" onClick={() => setPushing(true)}>
          {t("build.source.github")}
        </button>
      </div>
      {packing.phase === "done" && (
        <p class="source__line" role="status" data-testid="source-result">
          {packing.packed.opened ? t("build.source.downloaded") : packing.packed.archive}
        </p>
      )}
      {packing.phase === "failed" && (
        <p class="source__line source__line--danger" role="alert" data-testid="source-result">
          {t("build.source.error")}
        </p>
      )}
      {pushing && <GitHubDialog onClose={() => setPushing(false)} />}
    </section>
  );
}
