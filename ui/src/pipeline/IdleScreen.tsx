import { AuthGate, ByokHint, useIdeaGate } from "../account/IdeaGate";
import { useT } from "../foundation/i18n";
import { SimilarIdeaBox } from "../workspace/SimilarIdeaBox";
import { openSavedProduct } from "../workspace/projects";
import { CapabilitiesPanel } from "./CapabilitiesPanel";
import { useCatalogue } from "./catalogue";
import { pipeline } from "./pipelineActions";
import type { PipelineState } from "./pipelineState";
import { ProjectTypeChooser } from "./ProjectTypeChooser";
import { ReferenceInputs } from "./ReferenceInputs";
import { useDraft } from "./useDraft";
import "./idle.css";

// The empty idea screen: one sentence in, and the optional choices that
// shape the product once there is a sentence.
export function IdleScreen({ state }: { state: PipelineState }) {
  const t = useT();
  const catalogue = useCatalogue();
  const gate = useIdeaGate();
  const idea = useDraft(state.idea, pipeline.setIdea);
  const blank = idea.draft.trim() === "";

  const submit = async () => {
    if (blank) return;
    // The host must hold the latest text before it starts from it.
    await idea.flushed();
    await pipeline.startSpec(false);
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === "Enter" && (event.ctrlKey || event.metaKey)) {
      event.preventDefault();
      void submit();
    }
  };

  const similar = state.similarPrompt;
  const improveSimilar = (id: string) => {
    pipeline.dismissSimilarPrompt();
    openSavedProduct(id);
  };

  return (
    <section class="idle" data-testid="idle-screen">
      <header class="idle__header">
        <h1 class="idle__title" id="idea-heading">
          {t("build.title")}
        </h1>
        <p class="pipeline-text">{t("build.intro")}</p>
      </header>
      <CapabilitiesPanel catalogue={catalogue} />
      {gate === "keyRequired" ? (
        <AuthGate />
      ) : (
        <>
          <form
            class="idle__form"
            onSubmit={(event) => {
              event.preventDefault();
              void submit();
            }}
          >
            <textarea
              class="idle__idea"
              data-testid="idea-input"
              rows={4}
              aria-labelledby="idea-heading"
              placeholder={t(state.projectType ? `projectType.placeholder.${state.projectType}` : "build.placeholder")}
              value={idea.draft}
              onInput={(event) => idea.edit(event.currentTarget.value)}
              onKeyDown={onKeyDown}
            />
            <button
              type="submit"
              class="button button--primary idle__submit"
              data-testid="idea-submit"
              disabled={blank}
            >
              {t("build.submit")}
            </button>
          </form>
          {gate === "keyHint" && <ByokHint />}
          {similar && (
            <SimilarIdeaBox
              idea={similar.idea}
              onImprove={() => improveSimilar(similar.id)}
              onCreateNew={() => void pipeline.startSpec(true)}
            />
          )}
          {!blank && (
            <>
              <ProjectTypeChooser types={catalogue?.projectTypes ?? []} chosen={state.projectType} />
              <ReferenceInputs state={state} />
            </>
          )}
        </>
      )}
    </section>
  );
}
