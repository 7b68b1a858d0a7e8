import { useT } from "../foundation/i18n";

// The plan with the steps behind the current one ticked and the current one
// marked. `step` counts from 1; past the last step every step is done.
export function PlanChecklist({ plan, step }: { plan: string[]; step: number }) {
  const t = useT();
  return (
    <div class="pipeline-section">
      <h2 class="plan-title" id="build-plan-title">
        {t("build.plan.title")}
      </h2>
      <ol class="plan-checklist" aria-labelledby="build-plan-title" data-testid="plan-checklist">
        {plan.map((text, index) => {
          const number = index + 1;
          const state = number < step ? "done" : number === step ? "current" : "todo";
          return (
            <li
              key={index}
              class={`plan-checklist__step plan-checklist__step--${state}`}
              data-state={state}
              aria-current={state === "current" ? "step" : undefined}
            >
              <span class="plan-checklist__mark" aria-hidden={state !== "done"}>
                {state === "done" ? "✓" : number}
              </span>
              <span>{text}</span>
            </li>
          );
        })}
      </ol>
    </div>
  );
}
