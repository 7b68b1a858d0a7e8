import { useT } from "../foundation/i18n";
import { Spinner } from "./Spinner";

// A step with nothing to decide: checking the tools, writing the
// specification, testing, reviewing. Only what is happening is shown.
export function WorkingScreen({ textKey }: { textKey: string }) {
  const t = useT();
  return (
    <section class="pipeline-working" data-testid="pipeline-working">
      <p class="pipeline-working__line" role="status">
        <Spinner />
        {t(textKey)}
      </p>
    </section>
  );
}
