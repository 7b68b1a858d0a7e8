import { useT } from "../foundation/i18n";
import { pipeline } from "./pipelineActions";
import type { BuildQuality } from "./pipelineState";

const qualities: BuildQuality[] = ["standard", "best"];

// Standard or best quality for the build about to start.
export function QualityChoice({ quality }: { quality: BuildQuality }) {
  const t = useT();
  return (
    <fieldset class="quality" data-testid="quality-choice">
      <legend class="quality__label">{t("build.spec.quality.label")}</legend>
      <div class="quality__options">
        {qualities.map((option) => (
          <label key={option} class="quality__option">
            <input
              type="radio"
              name="build-quality"
              value={option}
              checked={quality === option}
              onChange={() => pipeline.setBuildQuality(option)}
            />
            {t(`build.spec.quality.${option}`)}
          </label>
        ))}
      </div>
      {quality === "best" && <p class="pipeline-hint">{t("build.spec.quality.bestHint")}</p>}
    </fieldset>
  );
}
