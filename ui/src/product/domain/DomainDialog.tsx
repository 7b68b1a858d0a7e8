import { useEffect, useState } from "preact/hooks";
import { useT } from "../../foundation/i18n";
import { ModalDialog } from "../../foundation/ModalDialog";
import { useStore } from "../../foundation/store";
import { useCopiedMark } from "../../foundation/useCopiedMark";
import { Spinner } from "../../pipeline/Spinner";
import {
  changeDomain,
  closeDomainDialog,
  connectDomain,
  refreshDomain,
  type CustomDomainState,
  type DnsRecord,
} from "./domainState";
import "./domain.css";

function RecordRows({ records }: { records: DnsRecord[] }) {
  const t = useT();
  const [copied, copy] = useCopiedMark();
  return (
    <ul class="domain__records" data-testid="domain-records">
      {records.map((record, index) => (
        <li class="domain__record" key={`${index}-${record.name}`} data-testid="domain-record">
          <span class="domain__record-type" data-testid="domain-record-type">
            {record.type}
          </span>
          <code data-testid="domain-record-name">{record.name}</code>
          <span aria-hidden="true">→</span>
          <code data-testid="domain-record-value">{record.value}</code>
          <span class="domain__record-copy">
            <button
              type="button"
              class="button"
              data-testid="domain-copy-name"
              onClick={() => void copy(`${index}:name`, record.name)}
            >
              {t(copied === `${index}:name` ? "domain.copied" : "domain.copyName")}
            </button>
            <button
              type="button"
              class="button"
              data-testid="domain-copy-value"
              onClick={() => void copy(`${index}:value`, record.value)}
            >
              {t(copied === `${index}:value` ? "domain.copied" : "domain.copyValue")}
            </button>
          </span>
        </li>
      ))}
    </ul>
  );
}

function DomainBody({ state }: { state: CustomDomainState }) {
  const t = useT();
  const [draft, setDraft] = useState(state.domain);
  // The domain the host read or kept replaces what was typed.
  useEffect(() => setDraft(state.domain), [state.domain]);

  if (state.phase === "needDeploy") {
    return (
      <p class="services__note" data-testid="domain-need-deploy">
        {t("domain.needDeploy")}
      </p>
    );
  }
  if (state.phase === "loading") {
    return (
      <p class="domain__loading" role="status" data-testid="domain-loading">
        <Spinner />
        {t("domain.loading")}
      </p>
    );
  }
  if (state.phase === "active") {
    const address = `https://${state.domain}`;
    return (
      <div class="domain__live" role="status" data-testid="domain-active">
        <p class="services__ok">{t("domain.statusActive")}</p>
        <p>
          {t("domain.liveAt")} <code data-testid="domain-live-address">{address}</code>
        </p>
      </div>
    );
  }

  const waiting = state.phase === "idle" || state.phase === "error";
  const input = (
    <input
      class="services__input"
      type="text"
      autocomplete="off"
      spellcheck={false}
      aria-label={t("domain.title")}
      placeholder={t("domain.domainPlaceholder")}
      data-testid="domain-input"
      value={draft}
      disabled={!waiting || state.working}
      onInput={(event) => setDraft(event.currentTarget.value)}
    />
  );
  if (waiting) {
    const message = state.errorKey ? t(state.errorKey) : state.error;
    return (
      <form
        class="services"
        onSubmit={(event) => {
          event.preventDefault();
          if (draft.trim() !== "") connectDomain(draft);
        }}
      >
        <p>{t("domain.intro")}</p>
        {input}
        {state.phase === "error" && message && (
          <p class="services__error" role="alert" data-testid="domain-error">
            {message}
          </p>
        )}
        <div class="pipeline-actions">
          <button
            type="submit"
            class="button button--primary"
            data-testid="domain-connect"
            disabled={state.working || draft.trim() === ""}
          >
            {state.working && <Spinner />}
            {t("domain.connect")}
          </button>
        </div>
      </form>
    );
  }

  return (
    <div class="services">
      {input}
      <p class="domain__pending" role="status" data-testid="domain-pending">
        {t("domain.statusPending")}
      </p>
      {state.records.length > 0 && (
        <>
          <h3 class="services__step">{t("domain.records")}</h3>
          <RecordRows records={state.records} />
        </>
      )}
      <p class="pipeline-hint">{t("domain.recordsHint")}</p>
      <div class="pipeline-actions">
        <button
          type="button"
          class="button"
          data-testid="domain-refresh"
          disabled={state.working}
          onClick={refreshDomain}
        >
          {state.working && <Spinner />}
          {t("domain.refresh")}
        </button>
        <button type="button" class="button" data-testid="domain-change" onClick={changeDomain}>
          {t("domain.change")}
        </button>
      </div>
    </div>
  );
}

// The custom-domain dialog of the open product, shown while the host's
// "customDomain" store says it is open: wherever it was opened from, one
// dialog follows the one state.
export function DomainDialog() {
  const t = useT();
  const state = useStore("customDomain");
  if (!state.open) return null;
  return (
    <ModalDialog title={t("domain.title")} width="md" closeLabel={t("domain.close")} onClose={closeDomainDialog}>
      <div class="services domain" data-testid="domain-dialog" data-phase={state.phase}>
        <DomainBody state={state} />
      </div>
    </ModalDialog>
  );
}
