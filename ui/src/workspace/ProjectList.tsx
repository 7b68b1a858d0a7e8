import { useContext, useState } from "preact/hooks";
import { LocaleContext, useT } from "../foundation/i18n";
import { useStore } from "../foundation/store";
import { hostName, listOrder, openSavedProduct, removeProduct, type ProjectSummary } from "./projects";
import "./project-list.css";

// The user's products on the home screen; nothing while there are none.
export function ProjectList() {
  const t = useT();
  const { projects } = useStore("projects");
  if (projects.length === 0) return null;

  return (
    <section class="project-list" data-testid="project-list" aria-labelledby="project-list-heading">
      <p class="project-list__hint">{t("build.projects.newAppHint")}</p>
      <h2 class="project-list__heading" id="project-list-heading">
        {t("build.projects.heading")}
      </h2>
      <ul class="project-list__cards">
        {listOrder(projects).map((project) => (
          <ProjectCard key={project.id} project={project} />
        ))}
      </ul>
    </section>
  );
}

function ProjectCard({ project }: { project: ProjectSummary }) {
  const t = useT();
  const locale = useContext(LocaleContext);
  // The host's dialogs are open or the cloud is being asked: one removal at a time.
  const [removing, setRemoving] = useState(false);
  const live = Boolean(project.deployUrl);

  const remove = () => {
    setRemoving(true);
    removeProduct(project.id).finally(() => setRemoving(false));
  };

  return (
    <li class="project-card" data-testid="project-card" data-project-id={project.id}>
      <button type="button" class="project-card__open" onClick={() => openSavedProduct(project.id)}>
        <span class={`project-card__badge project-card__badge--${live ? "live" : "draft"}`}>
          {t(live ? "build.projects.published" : "build.projects.draft")}
        </span>
        <span class="project-card__name">{project.displayName || project.idea}</span>
        {project.testStatus === "fail" && <span class="project-card__warning">{t("build.projects.testFail")}</span>}
        {live && (
          <span class="project-card__host">
            {hostName(project.deployUrl!)}
            {project.deployStale && <span class="project-card__stale">{` · ${t("build.projects.staleShort")}`}</span>}
          </span>
        )}
        {project.createdAt > 0 && (
          <span class="project-card__date">
            {new Intl.DateTimeFormat(locale, { dateStyle: "medium" }).format(project.createdAt)}
          </span>
        )}
        <span class="project-card__action">{t(live ? "build.projects.update" : "build.projects.openEdit")}</span>
      </button>
      <button
        type="button"
        class="project-card__remove"
        aria-label={t("build.projects.remove")}
        title={t("build.projects.remove")}
        disabled={removing}
        onClick={remove}
      >
        ✕
      </button>
    </li>
  );
}
