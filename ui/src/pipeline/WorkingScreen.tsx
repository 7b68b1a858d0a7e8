import { useT } from "../foundation/i18n";
import { pipeline } from "./pipelineActions";
import { Spinner } from "./Spinner";
import { StopBuildButton } from "./StopBuildButton";

// How a working step can be stopped: the checks of a build (testing,
// reviewing) run for minutes and lose the build's progress, so the user
// confirms; the tool check loses nothing and stops at once.
type Stop = "confirm" | "now";

// A step with nothing to decide: checking the tools, writing the
// specification, testing, reviewing. Only what is happening is shown.
export function WorkingScreen({ textKey, stop }: { textKey: string; stop?: Stop }) {
  const t = useT();
  return (
    <section class="pipeline-working" data-testid="pipeline-working">
      <p class="pipeline-working__line" role="status">
        <Spinner />
        {t(textKey)}
      </p>
      {stop && (
        <div class="pipeline-actions">
          {stop === "confirm" ? (
            <StopBuildButton />
          ) : (
            <button type="button" class="button" data-testid="checking-stop" onClick={() => void pipeline.cancelBuild()}>
              {t("build.building.stop")}
            </button>
          )}
        </div>
      )}
    </section>
  );
}
