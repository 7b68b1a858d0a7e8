import { useContext, useEffect } from "preact/hooks";
import { invoke } from "../../bridge/bridge";
import { LocaleContext, useT, type Translate } from "../../foundation/i18n";
import { useStore } from "../../foundation/store";
import { Spinner } from "../../pipeline/Spinner";
import type { PastRepair, ProblemLine, RepairLine } from "./statusPanelState";
import "./status-panel.css";

// The host refuses a call when there is nothing to load or offer; the store
// shows what happens.
function ask(action: "statusPanel.load" | "statusPanel.fix" | "statusPanel.skip") {
  invoke(action, {}).catch((error) => console.warn(`[lumra] ${action} refused:`, error));
}

const second = 1000;
const minute = 60 * second;
const hour = 60 * minute;
const day = 24 * hour;

// How long ago, in the interface language: seconds under a minute, minutes
// under an hour, hours under a day, days beyond.
function since(at: number, now: number, locale: string): string {
  const ago = Math.min(0, at - now);
  const words = new Intl.RelativeTimeFormat(locale, { numeric: "auto" });
  if (-ago < minute) return words.format(Math.trunc(ago / second), "second");
  if (-ago < hour) return words.format(Math.trunc(ago / minute), "minute");
  if (-ago < day) return words.format(Math.trunc(ago / hour), "hour");
  return words.format(Math.trunc(ago / day), "day");
}

const repairKeys: Record<RepairLine["outcome"], string> = {
  live: "observe.heal.fixed",
  notLive: "observe.heal.notLive",
  failed: "observe.heal.escalation",
};

function flowName(t: Translate, label: string): string {
  return label === "" ? t("observe.flowGeneral") : label;
}

const pastRepairKeys: Record<PastRepair["outcome"], string> = {
  live: "observe.repairs.live",
  notLive: "observe.repairs.notLive",
  failed: "observe.repairs.failed",
};

function RepairList({ repairs }: { repairs: PastRepair[] }) {
  const t = useT();
  const locale = useContext(LocaleContext);
  const now = Date.now();
  return (
    <div class="status-panel__group">
      <h4 class="status-panel__subtitle" data-testid="status-repairs-title">
        {t("observe.repairs.title")}
      </h4>
      <ul class="status-panel__repairs" data-testid="status-repairs">
        {repairs.map((repair) => (
          <li key={`${repair.atMs}-${repair.flow}`} data-outcome={repair.outcome}>
            {[`“${flowName(t, repair.flow)}”`, t(pastRepairKeys[repair.outcome])]
              .concat(repair.automatic ? [t("observe.repairs.automatic")] : [])
              .concat([since(repair.atMs, now, locale)])
              .join(" · ")}
          </li>
        ))}
      </ul>
    </div>
  );
}

function ProblemFlows({ lines, more }: { lines: ProblemLine[]; more: number }) {
  const t = useT();
  const locale = useContext(LocaleContext);
  const count = new Intl.NumberFormat(locale);
  const now = Date.now();
  return (
    <div class="status-panel__group">
      <h4 class="status-panel__subtitle">{t("observe.errors")}</h4>
      <ul class="status-panel__problems" data-testid="status-problems">
        {lines.map((line) => (
          <li key={line.label} class="status-panel__problem">
            <span class="status-panel__problem-text">
              {[flowName(t, line.label), `${count.format(line.count)}×`]
                .concat(line.lastAtMs === null ? [] : [since(line.lastAtMs, now, locale)])
                .join(" · ")}
            </span>
            <span class="status-panel__bar" aria-hidden="true">
              <span class="status-panel__bar-fill" style={{ width: `${Math.round(line.share * 100)}%` }} />
            </span>
          </li>
        ))}
      </ul>
      {more > 0 && (
        <p class="pipeline-hint" data-testid="status-problems-more">
          {t("observe.more", { count: count.format(more) })}
        </p>
      )}
    </div>
  );
}

// The status tab's product health panel for a product with a backend: its
// live site, the last repair of a live flow, the repairs that ran and a
// larger one on offer, its users and revenue, its records and the flows that
// keep failing. Loads again whenever the tab is shown.
export function StatusPanel({ active }: { active: boolean }) {
  const t = useT();
  const locale = useContext(LocaleContext);
  const panel = useStore("statusPanel");
  const { shown, loading, failed, health, lastRepair, repairs, offer, numbers, records, problems } = panel;
  useEffect(() => {
    if (active && shown) ask("statusPanel.load");
    // The labels come in the interface language, so another one loads again.
  }, [active, locale, shown]);
  if (!shown) return null;
  const count = new Intl.NumberFormat(locale);

  return (
    <section class="status-panel" aria-labelledby="status-panel-title" data-testid="status-panel">
      <div class="status-panel__head">
        <h3 class="status-panel__title" id="status-panel-title" data-testid="status-title">
          {t("observe.title")}
        </h3>
        <button
          type="button"
          class="pipeline-link status-panel__refresh"
          data-testid="status-refresh"
          disabled={loading}
          onClick={() => ask("statusPanel.load")}
        >
          {t("observe.refresh")}
        </button>
      </div>
      {loading ? (
        <p class="status-panel__loading" role="status" data-testid="status-loading">
          <Spinner />
          {t("observe.loading")}
        </p>
      ) : (
        <>
          {failed && (
            <p class="status-panel__line status-panel__line--warning" role="alert" data-testid="status-error">
              {t("observe.error")}
            </p>
          )}
          {health && (
            <p
              class={`status-panel__line status-panel__line--${health === "up" ? "positive" : "warning"}`}
              data-testid="status-health"
              data-health={health}
            >
              {t(health === "up" ? "observe.health.up" : "observe.health.down")}
            </p>
          )}
          {lastRepair && (
            <p
              class={`status-panel__line status-panel__line--${lastRepair.outcome === "live" ? "positive" : "warning"}`}
              data-testid="status-last-repair"
              data-outcome={lastRepair.outcome}
            >
              {t(repairKeys[lastRepair.outcome], { flow: flowName(t, lastRepair.flow) })}
            </p>
          )}
          {repairs.length > 0 && <RepairList repairs={repairs} />}
          {offer && (
            <div class="status-panel__offer" data-testid="status-offer">
              <p>{t("observe.heal.askBody", { flow: flowName(t, offer.flow), cost: offer.cost })}</p>
              <p class="status-panel__note" data-testid="status-offer-cap">
                {t("observe.heal.cap", { cap: offer.cap })}
              </p>
              <div class="pipeline-actions">
                <button
                  type="button"
                  class="button button--primary"
                  data-testid="status-fix"
                  onClick={() => ask("statusPanel.fix")}
                >
                  {t("observe.heal.fix")}
                </button>
                <button type="button" class="button" data-testid="status-skip" onClick={() => ask("statusPanel.skip")}>
                  {t("observe.heal.skip")}
                </button>
              </div>
            </div>
          )}
          {numbers && (
            <dl class="status-panel__numbers" data-testid="status-numbers">
              <div>
                <dt>{t("observe.users")}</dt>
                <dd data-testid="status-users">{count.format(numbers.users)}</dd>
              </div>
              <div>
                <dt>{t("observe.new7d")}</dt>
                <dd data-testid="status-new7d">{count.format(numbers.newUsers7d)}</dd>
              </div>
              {numbers.revenue && (
                <>
                  <div>
                    <dt>{t("observe.mrr")}</dt>
                    <dd data-testid="status-mrr">{numbers.revenue.mrr}</dd>
                  </div>
                  <div>
                    <dt>{t("observe.activeSubs")}</dt>
                    <dd data-testid="status-subscribers">{count.format(numbers.revenue.activeSubscribers)}</dd>
                  </div>
                  <div>
                    <dt>{t("observe.churn")}</dt>
                    <dd data-testid="status-churn">{numbers.revenue.churn}</dd>
                  </div>
                </>
              )}
            </dl>
          )}
          {records.length > 0 && (
            <div class="status-panel__group">
              <h4 class="status-panel__subtitle">{t("observe.records")}</h4>
              <ul class="status-panel__records" data-testid="status-records">
                {records.map((record) => (
                  <li key={record.name}>
                    <span>{record.name}</span>
                    <span class="status-panel__count">{count.format(record.count)}</span>
                  </li>
                ))}
              </ul>
            </div>
          )}
          {problems &&
            (problems.lines.length === 0 ? (
              <p class="status-panel__line status-panel__line--positive" data-testid="status-no-errors">
                {t("observe.noErrors")}
              </p>
            ) : (
              <ProblemFlows lines={problems.lines} more={problems.more} />
            ))}
        </>
      )}
    </section>
  );
}
