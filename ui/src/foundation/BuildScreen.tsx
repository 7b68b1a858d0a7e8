import { AccountPanel } from "../account/AccountPanel";
import { ClaudeUpdateBanner } from "../account/ClaudeUpdateBanner";
import { PipelineScreen } from "../pipeline/PipelineScreen";
import { ProjectList } from "../workspace/ProjectList";
import { Footer } from "./Footer";
import { useT } from "./i18n";
import { useStore } from "./store";

// The main screen: the pipeline's screen for its status, and on the empty
// idea screen the products built so far; the account in its corner.
export function BuildScreen() {
  const t = useT();
  const status = useStore("pipeline").status;
  return (
    <>
      <main class="screen" data-testid="build-screen">
        <p class="hero__brand">{t("meta.title")}</p>
        <ClaudeUpdateBanner />
        <PipelineScreen />
        {status === "idle" && <ProjectList />}
      </main>
      <AccountPanel />
      <Footer />
    </>
  );
}
