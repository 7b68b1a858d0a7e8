import { useState } from "preact/hooks";
import { invoke } from "../../bridge/bridge";
import { useStore } from "../../foundation/store";
import { useT } from "../../foundation/i18n";
import "./export.css";

// What the host answers for a download: the text to show and its colour,
// with the saved file's name on success.
interface DataDownloadAnswer {
  textKey: string;
  tone: "positive" | "muted" | "danger";
  file?: string;
}

type Line = { state: "idle" } | { state: "running" } | { state: "shown"; answer: DataDownloadAnswer };

const failed: DataDownloadAnswer = { textKey: "build.source.dataError", tone: "danger" };

function downloadData(): Promise<DataDownloadAnswer> {
  return invoke<DataDownloadAnswer>("data.download", {}).catch((error: unknown) => {
    console.error("[lumra] data.download failed:", error);
    return failed;
  });
}

// The product's cloud data as one file in its folder. Mounted once per open
// product (keyed by it), so opening another product starts from idle.
export function DataDownload() {
  const t = useT();
  const signedIn = useStore("session").hasLumraToken;
  const [line, setLine] = useState<Line>({ state: "idle" });
  if (!signedIn) return null;

  const download = async () => {
    setLine({ state: "running" });
    setLine({ state: "shown", answer: await downloadData() });
  };
  const running = line.state === "running";

  return (
    <div class="data-download" data-testid="data-download">
      <h3 class="data-download__title">{t("build.source.dataTitle")}</h3>
      <p class="pipeline-hint">{t("build.source.dataHint")}</p>
      <div class="pipeline-actions">
        <button
          type="button"
          class="button button--secondary"
          data-testid="data-download-button"
          disabled={running}
          onClick={() => void download()}
        >
          {t(running ? "build.source.dataDownloading" : "build.source.dataDownload")}
        </button>
      </div>
      {line.state === "shown" && (
        <p
          class={`data-download__line data-download__line--${line.answer.tone}`}
          role={line.answer.tone === "danger" ? "alert" : "status"}
          data-testid="data-download-line"
          data-tone={line.answer.tone}
        >
          {t(line.answer.textKey, { file: line.answer.file ?? "" })}
        </p>
      )}
    </div>
  );
}
