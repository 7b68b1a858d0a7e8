import type { ComponentChildren } from "preact";
import { useRef } from "preact/hooks";
import { useT } from "../foundation/i18n";
import type { PipelineState } from "../pipeline/pipelineState";
import { AssetsStep } from "./assets/AssetsStep";
import { HelpAssistant } from "./assistant/HelpAssistant";
import { ChangeBox } from "./changes/ChangeBox";
import { CheckupCard } from "./checkup/CheckupCard";
import { DataDownload } from "./export/DataDownload";
import { DomainDialog } from "./domain/DomainDialog";
import { DomainEntry } from "./domain/DomainEntry";
import { PhoneNotes } from "./changes/PhoneNotes";
import { PhoneAppSection } from "./mobile/PhoneAppSection";
import { MarkingEntry } from "./pictures/MarkingEntry";
import { PictureErrorLine } from "./pictures/PictureErrorLine";
import { ReportBox } from "./changes/ReportBox";
import { FeatureList } from "./FeatureList";
import { PreviewBlock } from "./PreviewBlock";
import { ProductFooter } from "./ProductFooter";
import { ProductHeader } from "./ProductHeader";
import { selectTab, type ProductTab, type ProductScreenState } from "./productScreenState";
import { ProductTabs } from "./ProductTabs";
import { ProofLine } from "./ProofLine";
import { PublishBlock } from "./publish/PublishBlock";
import { ReadinessCard } from "./ReadinessCard";
import { AdminEntry } from "./services/AdminEntry";
import { GrowEntries } from "./services/GrowEntries";
import { useServicesSummary } from "./services/useServicesSummary";
import { SourceSection } from "./source/SourceSection";
import { SpecAndChanges } from "./SpecAndChanges";
import { StatusPanel } from "./status_panel/StatusPanel";
import { useWebEditNotes } from "./webedit/useWebEditNotes";
import { WebEditEntry, WebEditLine } from "./webedit/WebEditEntry";
import "./product.css";
import "./changes/changes.css";
import "./services/services.css";

function TabPanel({ tab, active, children }: { tab: ProductTab; active: ProductTab; children: ComponentChildren }) {
  return (
    <div
      class="product-panel"
      role="tabpanel"
      id={`product-panel-${tab}`}
      aria-labelledby={`product-tab-${tab}`}
      hidden={tab !== active}
      data-testid={`product-panel-${tab}`}
    >
      {children}
    </div>
  );
}

// The panels of the tabs the product has. Sections of work still to come
// (the dossier) take their places here as they arrive.
function Panels({ state, screen }: { state: PipelineState; screen: ProductScreenState }) {
  const t = useT();
  const has = (tab: ProductTab) => screen.tabs.some((entry) => entry.tab === tab);
  const active = screen.activeTab;
  const services = useServicesSummary(state);
  return (
    <>
      <TabPanel tab="product" active={active}>
        <h2 class="product-panel__heading">{t("build.done.zoneCustomize")}</h2>
        <div class="changes">
          <PhoneNotes />
          <p class="pipeline-text">{t("build.iterate.zoneIntro")}</p>
          <ChangeBox />
          <MarkingEntry previewRunning={state.previewStatus === "running" && state.previewUrl !== null} />
          <WebEditEntry />
          <ReportBox />
          <WebEditLine />
        </div>
        {state.iterateBlockedCategory && (
          <p class="product__blocked" role="note" data-testid="iterate-blocked">
            {`${t("build.blocked.body")} ${t(`build.blocked.category.${state.iterateBlockedCategory}`)}`}
          </p>
        )}
        <FeatureList features={state.features} />
        {state.projectDir && <AssetsStep />}
        <SpecAndChanges spec={state.specForDisplay} changelog={screen.changelog} />
      </TabPanel>
      {has("status") && (
        <TabPanel tab="status" active={active}>
          <h2 class="product-panel__heading">{t("build.done.zoneStatus")}</h2>
          <StatusPanel active={active === "status"} />
          <CheckupCard />
          {services?.adminOffered && <AdminEntry />}
        </TabPanel>
      )}
      {has("grow") && (
        <TabPanel tab="grow" active={active}>
          <h2 class="product-panel__heading">{t("build.done.zoneGrow")}</h2>
          <p class="pipeline-hint">{t("build.done.zoneGrowHint")}</p>
          {services && <GrowEntries summary={services} />}
          <DomainEntry />
          {state.phoneAppOpen && <PhoneAppSection state={state} />}
        </TabPanel>
      )}
      <TabPanel tab="yours" active={active}>
        <h2 class="product-panel__heading">{t("build.done.zoneYours")}</h2>
        {state.projectDir && <SourceSection key={state.projectDir} projectDir={state.projectDir} />}
        {state.currentProjectId && <DataDownload key={state.currentProjectId} />}
      </TabPanel>
    </>
  );
}

const reducedMotion = () => window.matchMedia?.("(prefers-reduced-motion: reduce)").matches ?? false;

// A finished product: whether it works, how mature it is, and its sections
// in tabs. Every rule of what shows comes from the host with the pipeline's
// state; the screen only lays it out.
export function ProductScreen({ state }: { state: PipelineState }) {
  const t = useT();
  const top = useRef<HTMLDivElement>(null);
  const webEditQuestion = useWebEditNotes();
  const screen = state.productScreen;
  if (!screen) return null;

  const select = (tab: ProductTab) => {
    selectTab(tab);
    top.current?.scrollIntoView({ behavior: reducedMotion() ? "auto" : "smooth", block: "start" });
  };

  return (
    <section class="product" data-testid="product-screen" aria-labelledby="product-heading">
      <div class="product__top" ref={top} />
      {screen.header && (
        <ProductHeader header={screen.header} liveAddress={screen.liveAddress}>
          <ProductTabs tabs={screen.tabs} active={screen.activeTab} onSelect={select} />
        </ProductHeader>
      )}
      <HelpAssistant />
      <ProofLine screen={screen} summary={state.summary} />
      <ReadinessCard readiness={screen.readiness} />
      {screen.recentHeals > 0 && (
        <p class="product__heals" data-testid="heal-proof">
          {t("build.maintained.healProof", { count: screen.recentHeals })}
        </p>
      )}
      <PreviewBlock state={state} />
      <PictureErrorLine />
      {state.publishBlock && <PublishBlock block={state.publishBlock} />}
      {state.disclosureCategory && (
        <div class="product__disclosure" role="note" data-testid="disclosure">
          <p>{t("build.disclosure.notice")}</p>
          <p class="pipeline-hint">{t(`build.disclosure.category.${state.disclosureCategory}`)}</p>
        </div>
      )}
      {/* The investor network's invitation (screen.networkInvitation) takes its
          place next to the panels, above them on the "yours" tab, once the
          network's actions arrive. */}
      <Panels state={state} screen={screen} />
      <ProductFooter projectDir={state.projectDir} cost={screen.cost} />
      {webEditQuestion}
      <DomainDialog />
    </section>
  );
}
