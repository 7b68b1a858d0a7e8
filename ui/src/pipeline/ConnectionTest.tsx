import { useState } from "preact/hooks";
import { invoke } from "../bridge/bridge";
import { useT } from "../foundation/i18n";

type Outcome = "ok" | "timeout" | "blocked";

// The host's answer; `host` is the cloud service's host name, which the
// advice asks the user's network to allow.
interface Answer {
  outcome: Outcome;
  host?: string;
}

const outcomeText: Record<Outcome, string> = {
  ok: "build.error.testConnOk",
  timeout: "build.error.testConnTimeout",
  blocked: "build.error.testConnBlocked",
};

// Asks whether the cloud service can be reached from here and says what that means.
export function ConnectionTest() {
  const t = useT();
  const [checking, setChecking] = useState(false);
  const [answer, setAnswer] = useState<Answer | null>(null);

  const test = () => {
    setChecking(true);
    setAnswer(null);
    invoke<Answer | null>("cloud.testConnection")
      .then(
        (result) => {
          if (result && result.outcome in outcomeText) setAnswer(result);
          else console.error("[lumra] cloud.testConnection gave no known outcome:", result);
        },
        (error) => console.error("[lumra] cloud.testConnection failed:", error),
      )
      .finally(() => setChecking(false));
  };

  return (
    <div class="connection-test">
      <button type="button" class="button" data-testid="test-connection" disabled={checking} onClick={test}>
        {t(checking ? "build.error.testConnChecking" : "build.error.testConn")}
      </button>
      <p
        class={`connection-test__result${answer?.outcome === "ok" ? " connection-test__result--ok" : ""}`}
        role="status"
        data-testid="test-connection-result"
      >
        {answer && t(outcomeText[answer.outcome], { host: answer.host || t("meta.title") })}
      </p>
    </div>
  );
}
