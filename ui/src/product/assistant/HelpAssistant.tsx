import { useState } from "preact/hooks";
import { invoke } from "../../bridge/bridge";
import { useT } from "../../foundation/i18n";
import { useStore } from "../../foundation/store";
import type { AssistantEntry } from "./assistantState";
import "./assistant.css";

const act = (name: string, args: Record<string, unknown> = {}) => {
  invoke(name, args).catch((error) => console.warn(`[lumra] ${name}:`, error));
};

function Entry({ entry }: { entry: AssistantEntry }) {
  const t = useT();
  const who = entry.who === "user" ? t("build.assistant.you") : "Lumra";
  const text = entry.textKey ? t(entry.text) : entry.text;
  return (
    <li class={`assistant__entry assistant__entry--${entry.who}`} data-testid="assistant-entry" data-who={entry.who}>
      <p class="assistant__text">{`${who}: ${text}`}</p>
      {entry.next !== "none" && (
        <p class="assistant__next" data-testid="assistant-next">{`→ ${t(`build.assistant.next.${entry.next}`)}`}</p>
      )}
    </li>
  );
}

// The Help button over every screen of an open product, and in its place,
// once opened, the help panel: a short conversation about the product with
// suggested first questions. What is offered and what is answered is the
// host's; the panel keeps only the half-typed question.
export function HelpAssistant() {
  const t = useT();
  const state = useStore("assistant");
  const [draft, setDraft] = useState("");

  if (!state.open) {
    if (!state.offered) return null;
    return (
      <div class="assistant-open">
        <button type="button" class="button" data-testid="assistant-open" onClick={() => act("assistant.open")}>
          {t("build.assistant.open")}
        </button>
      </div>
    );
  }

  const ask = (question: string) => {
    if (question.trim() === "" || state.waiting || state.noProject) return;
    setDraft("");
    act("assistant.ask", { question });
  };
  const inputDisabled = state.waiting || state.noProject;

  return (
    <section class="assistant" data-testid="assistant-panel" aria-labelledby="assistant-title">
      <header class="assistant__header">
        <div>
          <h2 class="assistant__title" id="assistant-title">
            {t("build.assistant.title")}
          </h2>
          <p class="pipeline-hint">{t("build.assistant.subtitle")}</p>
        </div>
        <button
          type="button"
          class="assistant__close"
          aria-label={t("build.assistant.close")}
          data-testid="assistant-close"
          onClick={() => act("assistant.close")}
        >
          ×
        </button>
      </header>
      {state.noProject && (
        <p class="assistant__note" data-testid="assistant-no-project">
          {t("build.assistant.noProject")}
        </p>
      )}
      {state.entries.length > 0 && (
        <ul class="assistant__entries" aria-live="polite" data-testid="assistant-entries">
          {state.entries.map((entry, index) => (
            <Entry key={index} entry={entry} />
          ))}
        </ul>
      )}
      {state.entries.length === 0 && !state.noProject && state.suggestions.length > 0 && (
        <div class="assistant__suggestions">
          {state.suggestions.map((key) => (
            <button
              type="button"
              key={key}
              class="button assistant__suggestion"
              data-testid="assistant-suggestion"
              disabled={state.waiting}
              onClick={() => ask(t(key))}
            >
              {t(key)}
            </button>
          ))}
        </div>
      )}
      <form
        class="assistant__form"
        onSubmit={(event) => {
          event.preventDefault();
          ask(draft);
        }}
      >
        <input
          class="assistant__input"
          type="text"
          value={draft}
          placeholder={t("build.assistant.placeholder")}
          aria-label={t("build.assistant.placeholder")}
          disabled={inputDisabled}
          data-testid="assistant-input"
          onInput={(event) => setDraft((event.target as HTMLInputElement).value)}
        />
        <button
          type="submit"
          class="button button--primary"
          disabled={inputDisabled || draft.trim() === ""}
          data-testid="assistant-send"
        >
          {state.waiting ? t("build.assistant.thinking") : t("build.assistant.send")}
        </button>
      </form>
      <footer class="assistant__footer">
        <p class="pipeline-hint">{t("build.assistant.cost")}</p>
        {state.entries.length > 0 && (
          <button
            type="button"
            class="button"
            disabled={state.waiting}
            data-testid="assistant-clear"
            onClick={() => act("assistant.clear")}
          >
            {t("build.assistant.clear")}
          </button>
        )}
      </footer>
    </section>
  );
}
