import { useContext } from "preact/hooks";
import { invoke } from "../../bridge/bridge";
import { LocaleContext, useT, type Translate } from "../../foundation/i18n";
import { useStore } from "../../foundation/store";
import type { CheckupFinding, CheckupLevel } from "./checkupState";
import "./checkup.css";

const marks: Record<CheckupLevel, string> = { ok: "✓", warn: "⚠", unknown: "–" };
const verdictKeys: Record<CheckupLevel, string> = {
  ok: "build.checkup.verdictOk",
  warn: "build.checkup.verdictWarn",
  unknown: "build.checkup.verdictUnknown",
};

// The finding's words, or null for a code this program has no text for: the
// i18n lookup answers a missing key with the key itself.
function findingText(t: Translate, { code, level }: CheckupFinding): string | null {
  const key = `build.checkup.f.${code}.${level}`;
  const text = t(key);
  return text === key ? null : text;
}

function localTime(iso: string, locale: string): string | null {
  const when = new Date(iso);
  if (Number.isNaN(when.getTime())) return null;
  return new Intl.DateTimeFormat(locale, { dateStyle: "medium", timeStyle: "short" }).format(when);
}

// The host refuses a call while another runs or the card is not offered; the
// buttons already say so, and the store shows what happens.
function ask(action: "checkup.run" | "checkup.fix") {
  invoke(action, {}).catch((error) => console.warn(`[lumra] ${action} refused:`, error));
}

// The status tab's checkup of the published product: what the cloud service
// found, each finding in plain words, and its one-click repair.
export function CheckupCard() {
  const t = useT();
  const locale = useContext(LocaleContext);
  const { offered, phase, result, failed, repaired } = useStore("checkup");
  if (!offered) return null;
  const busy = phase !== "idle";
  const checkedAt = result?.checkedAt ? localTime(result.checkedAt, locale) : null;
  const findings = (result?.findings ?? []).flatMap((finding) => {
    const text = findingText(t, finding);
    return text === null ? [] : [{ ...finding, text }];
  });

  return (
    <section class="checkup" aria-labelledby="checkup-title" data-testid="checkup-card">
      <div class="checkup__head">
        <h3 class="checkup__title" id="checkup-title">
          {t("build.checkup.title")}
        </h3>
        <div class="pipeline-actions">
          <button
            type="button"
            class="button button--primary"
            data-testid="checkup-run"
            disabled={busy}
            onClick={() => ask("checkup.run")}
          >
            {t(phase === "checking" ? "build.checkup.running" : "build.checkup.run")}
          </button>
          {result?.fixable && (
            <button
              type="button"
              class="button"
              data-testid="checkup-fix"
              disabled={busy}
              onClick={() => ask("checkup.fix")}
            >
              {t(phase === "fixing" ? "build.checkup.fixing" : "build.checkup.fix")}
            </button>
          )}
        </div>
      </div>
      {failed && (
        <p class="checkup__line checkup__line--danger" role="alert" data-testid="checkup-failed">
          {t("build.checkup.failed")}
        </p>
      )}
      {result?.repairFailed && (
        <p class="checkup__line checkup__line--danger" role="alert" data-testid="checkup-repair-failed">
          {t("build.checkup.repairFailed")}
        </p>
      )}
      {repaired && (
        <p class="checkup__line checkup__line--ok" role="status" data-testid="checkup-repaired">
          {t("build.checkup.repairDone")}
        </p>
      )}
      {result && (
        <>
          <p class="checkup__verdict" data-testid="checkup-verdict" data-verdict={result.verdict}>
            {t(verdictKeys[result.verdict])}
          </p>
          {findings.length > 0 && (
            <ul class="checkup__findings" data-testid="checkup-findings">
              {findings.map(({ code, level, text }) => (
                <li
                  key={code}
                  class={`checkup__finding checkup__finding--${level}`}
                  data-code={code}
                  data-level={level}
                >
                  <span class="checkup__mark" aria-hidden="true">
                    {marks[level]}
                  </span>
                  <span>{text}</span>
                </li>
              ))}
            </ul>
          )}
          {result.verdict === "unknown" && (
            <p class="pipeline-hint" data-testid="checkup-unknown-note">
              {t("build.checkup.unknownNote")}
            </p>
          )}
          {checkedAt !== null && (
            <p class="pipeline-hint" data-testid="checkup-checked-at">
              {t("build.checkup.checkedAt", { when: checkedAt })}
            </p>
          )}
        </>
      )}
    </section>
  );
}
