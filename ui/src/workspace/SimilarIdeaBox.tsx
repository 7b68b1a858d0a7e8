import { useT } from "../foundation/i18n";
import "./similar-idea.css";

const ideaLength = 90;

interface Props {
  // The earlier product's idea.
  idea: string;
  onImprove: () => void;
  onCreateNew: () => void;
}

// Counted in characters, so a cut never splits one in two.
function shortened(idea: string): string {
  const characters = Array.from(idea);
  return characters.length > ideaLength ? `${characters.slice(0, ideaLength).join("")}…` : idea;
}

// Shown instead of starting a build when the new idea resembles an earlier product.
export function SimilarIdeaBox({ idea, onImprove, onCreateNew }: Props) {
  const t = useT();
  return (
    <section class="similar-idea" data-testid="similar-idea" role="status">
      <p class="similar-idea__title">{t("similar.title")}</p>
      <p class="similar-idea__idea">“{shortened(idea)}”</p>
      <p class="similar-idea__body">{t("similar.body")}</p>
      <div class="similar-idea__actions">
        <button type="button" class="button button--primary" onClick={onImprove}>
          {t("similar.improve")}
        </button>
        <button type="button" class="button" onClick={onCreateNew}>
          {t("similar.createNew")}
        </button>
      </div>
    </section>
  );
}
