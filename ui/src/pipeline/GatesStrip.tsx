import { useT } from "../foundation/i18n";
import type { GateStanding } from "./pipelineState";
import { Spinner } from "./Spinner";
import "./gates.css";

// The five checks a product passes before it is handed over, and where each stands.
export function GatesStrip({ gates }: { gates: GateStanding[] }) {
  const t = useT();
  return (
    <section class="gates" data-testid="gates-strip" aria-labelledby="gates-heading">
      <h2 class="gates__heading" id="gates-heading">
        {t("build.gates.label")}
      </h2>
      <ol class="gates__list">
        {gates.map(({ name, state }) => (
          <li
            key={name}
            class={`gates__gate gates__gate--${state}`}
            data-gate={name}
            data-state={state}
            aria-current={state === "active" ? "step" : undefined}
          >
            {state === "active" ? <Spinner /> : <span class="gates__mark" aria-hidden="true">{state === "done" ? "✓" : ""}</span>}
            <span>{t(`build.gates.${name}`)}</span>
            <span class="visually-hidden">{t(`build.gates.state.${state}`)}</span>
          </li>
        ))}
      </ol>
    </section>
  );
}
