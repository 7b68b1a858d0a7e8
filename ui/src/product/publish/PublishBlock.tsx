import { useEffect, useState } from "preact/hooks";
import { copyText } from "../../foundation/clipboard";
import { useT } from "../../foundation/i18n";
import { ElapsedTime } from "../../pipeline/ElapsedTime";
import { Spinner } from "../../pipeline/Spinner";
import { dismissGate, openPage, startPublish } from "./publishActions";
import type { HostingLine, PublishBlockState, ShipGate } from "./publishState";
import { useSlugInput, type SlugStatus } from "./useSlugInput";
import "./publish.css";

const statusTone: Record<SlugStatus, string> = {
  checking: "muted",
  available: "positive",
  taken: "danger",
  invalid: "danger",
  unknown: "muted",
};

// Publishing the product to its address under the hosting domain. The host
// decides which variant shows (a first publish, a republish of a product with
// an address, the fee asked first, the work under way, the live product) and
// serves its texts' inputs; the block lays it out and sends the presses.
export function PublishBlock({ block }: { block: PublishBlockState }) {
  const t = useT();
  const slug = useSlugInput(block.productId, block.suggestion);
  // A product with an address keeps it: the typed text names only a first one.
  const typedSlug = () => (block.liveUrl === null ? slug.text.trim() || undefined : undefined);
  const idle = block.mode === "shipRequired" || block.mode === "republish" || block.mode === "first";

  return (
    <section class="publish" data-testid="publish-block" data-publish-mode={block.mode}>
      {block.gate && <ShipGateBox gate={block.gate} onForce={() => startPublish(typedSlug(), true)} />}

      {block.mode === "shipRequired" && (
        <div class="pipeline-actions">
          <button
            type="button"
            class="button button--primary"
            data-testid="publish-go-live"
            onClick={() => openPage("ship")}
          >
            {t("build.deploy.goLive")}
          </button>
          <button
            type="button"
            class="button"
            data-testid="publish-paid-retry"
            onClick={() => startPublish(typedSlug())}
          >
            {t("build.deploy.paidRetry")}
          </button>
        </div>
      )}

      {block.mode === "republish" && (
        <>
          {block.stale && (
            <p class="publish__stale" data-testid="publish-stale">
              {t("build.deploy.staleNote")}
            </p>
          )}
          <p class="publish__address" data-testid="publish-host">
            {block.liveHost}
          </p>
          <div class="pipeline-actions">
            <button
              type="button"
              class="button button--primary"
              data-testid="publish-start"
              onClick={() => startPublish()}
            >
              {t(block.stale ? "build.deploy.publishChanges" : "build.deploy.publish")}
            </button>
            <button type="button" class="button" data-testid="publish-open-current" onClick={() => openPage("live")}>
              {t("build.deploy.openCurrent")}
            </button>
          </div>
        </>
      )}

      {block.mode === "first" && (
        <>
          <label class="publish__label" for="publish-slug">
            {t("build.deploy.slugLabel")}
          </label>
          <div class="publish__row">
            <input
              id="publish-slug"
              class="publish__input"
              data-testid="publish-slug"
              type="text"
              spellcheck={false}
              autocomplete="off"
              placeholder={t("build.deploy.slugPlaceholder")}
              value={slug.text}
              onInput={(event) => slug.onInput(event.currentTarget.value)}
            />
            <span class="publish__domain" data-testid="publish-domain">{`.${block.hostingDomain}`}</span>
            <button
              type="button"
              class="button button--primary"
              data-testid="publish-start"
              disabled={slug.status === "taken" || slug.status === "invalid"}
              onClick={() => startPublish(slug.text.trim() || undefined)}
            >
              {t("build.deploy.publish")}
            </button>
          </div>
          {slug.text !== "" && slug.status !== null && (
            <p
              class={`publish__status publish__status--${statusTone[slug.status]}`}
              role="status"
              data-testid="publish-slug-status"
              data-status={slug.status}
            >
              {t(`build.deploy.slug.${slug.status}`)}
            </p>
          )}
        </>
      )}

      {block.mode === "working" && block.working && (
        <p class="publish__progress" role="status">
          <Spinner />
          <span>{t(`build.deploy.${block.working.phase}`)}</span>
          <ElapsedTime since={block.working.startedAt} testId="publish-elapsed" />
        </p>
      )}

      {block.mode === "live" && block.liveUrl && <LiveBox url={block.liveUrl} />}

      {idle && block.error && (
        <p class="publish__danger" role="alert" data-testid="publish-error">
          {block.error}
        </p>
      )}
      {block.warning && (
        <p class="publish__danger" role="alert" data-testid="publish-warning">
          {t(`build.deploy.${block.warning}Warn`)}
        </p>
      )}
      {block.hosting && <Hosting line={block.hosting} />}
    </section>
  );
}

function ShipGateBox({ gate, onForce }: { gate: ShipGate; onForce: () => void }) {
  const t = useT();
  return (
    <div class="publish__gate" role="alert" data-testid="publish-gate">
      <p>
        {gate.kind === "security"
          ? t("build.deploy.shipGateSecurity", { detail: gate.detail })
          : t("build.deploy.shipGateTest")}
      </p>
      <div class="pipeline-actions">
        <button type="button" class="button button--primary" data-testid="publish-gate-fix" onClick={dismissGate}>
          {t("build.deploy.shipGateFix")}
        </button>
        <button type="button" class="button" data-testid="publish-gate-force" onClick={onForce}>
          {t("build.deploy.shipGateForce")}
        </button>
      </div>
    </div>
  );
}

const copiedShownMs = 2000;

function LiveBox({ url }: { url: string }) {
  const t = useT();
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), copiedShownMs);
    return () => clearTimeout(timer);
  }, [copied]);
  useEffect(() => setCopied(false), [url]);

  return (
    <div class="publish__live" data-testid="publish-live">
      <p class="publish__live-line">
        <span class="publish__dot" aria-hidden="true" />
        {t("build.deploy.live")}
      </p>
      <p class="publish__address" data-testid="publish-address">
        {url}
      </p>
      <div class="pipeline-actions">
        <button
          type="button"
          class="button button--primary"
          data-testid="publish-open"
          onClick={() => openPage("live")}
        >
          {t("build.deploy.open")}
        </button>
        <button type="button" class="button" data-testid="publish-republish" onClick={() => startPublish()}>
          {t("build.deploy.republish")}
        </button>
        <button
          type="button"
          class="button"
          data-testid="publish-copy"
          onClick={() => void copyText(url).then(setCopied)}
        >
          {t(copied ? "build.deploy.copied" : "build.deploy.copy")}
        </button>
      </div>
    </div>
  );
}

function Hosting({ line }: { line: HostingLine }) {
  const t = useT();
  if (line.kind === "active") {
    return (
      <p class="publish__hosting" data-testid="publish-hosting">
        <span>{t("build.deploy.hostingActive")}</span>
        <button
          type="button"
          class="pipeline-link"
          data-testid="publish-manage"
          onClick={() => openPage("subscriptions")}
        >
          {t("build.deploy.manageSubscription")}
        </button>
      </p>
    );
  }
  const hint =
    line.hint === "suspended"
      ? t("build.deploy.hostingSuspendedHint")
      : line.hint === "gift" && line.giftUntil
        ? t("build.deploy.hostingGiftHint", { date: line.giftUntil })
        : t("build.deploy.keepLiveHint");
  return (
    <div class="publish__hosting" data-testid="publish-hosting">
      <button type="button" class="button" data-testid="publish-keep-live" onClick={() => openPage("hosting")}>
        {t("build.deploy.keepLive")}
      </button>
      <p class="pipeline-hint" data-testid="publish-hosting-hint">
        {hint}
      </p>
    </div>
  );
}
