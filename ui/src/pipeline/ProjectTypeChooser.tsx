import { useT } from "../foundation/i18n";
import { pipeline } from "./pipelineActions";
import type { ProjectType } from "./pipelineState";

// An optional type for the product; choosing the active type again clears it.
export function ProjectTypeChooser({ types, chosen }: { types: ProjectType[]; chosen: ProjectType | null }) {
  const t = useT();
  if (types.length === 0) return null;

  return (
    <div class="project-type" role="group" aria-labelledby="project-type-label">
      <span class="project-type__label" id="project-type-label">
        {t("projectType.label")}
      </span>
      <div class="project-type__choices">
        {types.map((type) => (
          <button
            key={type}
            type="button"
            class={`project-type__choice${type === chosen ? " project-type__choice--chosen" : ""}`}
            data-project-type={type}
            aria-pressed={type === chosen}
            onClick={() => pipeline.setProjectType(type === chosen ? null : type)}
          >
            {t(`projectType.types.${type}`)}
          </button>
        ))}
      </div>
    </div>
  );
}
