import { useT } from "../foundation/i18n";
import { Spinner } from "./Spinner";
import { StopBuildButton } from "./StopBuildButton";

// A step with nothing to decide: checking the tools, writing the
// specification, testing, reviewing. Only what is happening is shown; the
// checks of a build (testing, reviewing) can run for minutes, so they can be
// stopped like the build itself.
export function WorkingScreen({ textKey, stoppable = false }: { textKey: string; stoppable?: boolean }) {
  const t = useT();
  return (
    <section class="pipeline-working" data-testid="pipeline-working">
      <p class="pipeline-working__line" role="status">
        <Spinner />
        {t(textKey)}
      </p>
      {stoppable && (
        <div class="pipeline-actions">
          <StopBuildButton />
        </div>
      )}
    </section>
  );
}
