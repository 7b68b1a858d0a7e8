import type { ComponentChildren } from "preact";
import { useEffect, useRef, useState } from "preact/hooks";
import { useT } from "../foundation/i18n";
import { pipeline } from "../pipeline/pipelineActions";
import type { ProductHeaderState } from "./productScreenState";
import "./product-header.css";

// Whether the page has scrolled past `marker`, the place the header stands
// in before it sticks.
function useScrolledPast(marker: { current: HTMLElement | null }): boolean {
  const [past, setPast] = useState(false);
  useEffect(() => {
    const target = marker.current;
    if (!target || typeof IntersectionObserver === "undefined") return;
    const observer = new IntersectionObserver(([entry]) =>
      setPast(!entry.isIntersecting && entry.boundingClientRect.top < 0),
    );
    observer.observe(target);
    return () => observer.disconnect();
  }, []);
  return past;
}

// The bar over an open product: the way back to the product list, the
// product's name (its whole idea on hover), whether it is live, and below
// that the tab bar when the product screen passes one. It sticks below the
// account button; once it sticks, it covers the strip above it too, so the
// page does not show through behind the button.
export function ProductHeader({
  header,
  liveAddress,
  children,
}: {
  header: ProductHeaderState;
  liveAddress: string | null;
  children?: ComponentChildren;
}) {
  const t = useT();
  const marker = useRef<HTMLDivElement>(null);
  const stuck = useScrolledPast(marker);
  return (
    <>
      <div class="product-header__marker" ref={marker} />
      <header
        class={stuck ? "product-header product-header--stuck" : "product-header"}
        data-testid="product-header"
      >
        <div class="product-header__bar">
          <button
            type="button"
            class="product-header__back"
            data-testid="product-back"
            onClick={() => void pipeline.reset()}
          >
            {`← ${t("build.nav.back")}`}
          </button>
          <span class="product-header__name" title={header.idea} data-testid="product-name">
            {header.name}
          </span>
          {header.live && header.liveText && (
            <span
              class={`product-header__live product-header__live--${header.live}`}
              title={liveAddress ?? undefined}
              data-testid="product-live"
              data-live={header.live}
            >
              <span class="product-header__dot" aria-hidden="true" />
              {t(header.liveText)}
            </span>
          )}
        </div>
        {children}
      </header>
    </>
  );
}
