import { useRef } from "preact/hooks";
import { useT } from "../foundation/i18n";
import type { ProductTab, ProductScreenState } from "./productScreenState";

// The product screen's tab bar. Each tab button controls the panel
// "product-panel-<tab>"; the left and right arrows move to the previous and
// next tab, round the ends, and take the keyboard focus along.
export function ProductTabs({
  tabs,
  active,
  onSelect,
}: {
  tabs: ProductScreenState["tabs"];
  active: ProductTab;
  onSelect: (tab: ProductTab) => void;
}) {
  const t = useT();
  const buttons = useRef<Partial<Record<ProductTab, HTMLButtonElement | null>>>({});

  const step = (from: number, by: number) => {
    const next = tabs[(from + by + tabs.length) % tabs.length].tab;
    onSelect(next);
    buttons.current[next]?.focus();
  };
  const onKeyDown = (index: number) => (event: KeyboardEvent) => {
    if (event.key !== "ArrowRight" && event.key !== "ArrowLeft") return;
    event.preventDefault();
    step(index, event.key === "ArrowRight" ? 1 : -1);
  };

  return (
    <div class="product-tabs" role="tablist" aria-label={t("build.tabs.label")} data-testid="product-tabs">
      {tabs.map(({ tab, attention }, index) => (
        <button
          key={tab}
          ref={(element) => {
            buttons.current[tab] = element;
          }}
          type="button"
          role="tab"
          id={`product-tab-${tab}`}
          class="product-tabs__tab"
          aria-selected={tab === active}
          aria-controls={`product-panel-${tab}`}
          tabIndex={tab === active ? 0 : -1}
          data-tab={tab}
          onClick={() => onSelect(tab)}
          onKeyDown={onKeyDown(index)}
        >
          {t(`build.tabs.${tab}`)}
          {attention && (
            <span
              class="product-tabs__dot"
              role="img"
              aria-label={t("build.tabs.attention")}
              title={t("build.tabs.attention")}
              data-testid="tab-attention"
            />
          )}
        </button>
      ))}
    </div>
  );
}
