import { PipelineScreen } from "../build/PipelineScreen";
import { ProjectList } from "../workspace/ProjectList";
import { Footer } from "./Footer";
import { useT } from "./i18n";
import { useStore } from "./store";

// The main screen: the pipeline's screen for its status, and on the empty
// idea screen the products built so far.
export function BuildScreen() {
  const t = useT();
  const status = useStore("pipeline").status;
  return (
    <>
      <main class="screen" data-testid="build-screen">
        <p class="hero__brand">{t("meta.title")}</p>
        <PipelineScreen />
        {status === "idle" && <ProjectList />}
      </main>
      <Footer />
    </>
  );
}
