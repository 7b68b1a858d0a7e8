import { useEffect, useState } from "preact/hooks";
import { on } from "../bridge/bridge";
import { t } from "./i18n";

// The root of the view until the real screens arrive: the product's promise,
// and the links the host handed over from later launches.
export function App() {
  const [links, setLinks] = useState<string[]>([]);

  useEffect(() => {
    document.title = t("meta.title");
    return on("deep-link-url", (link: string) => setLinks((known) => [...known, link]));
  }, []);

  return (
    <main class="shell">
      <h1 class="shell__title">{t("meta.title")}</h1>
      <p class="shell__tagline">{t("build.title")}</p>
      <p class="shell__intro">{t("build.intro")}</p>
      {links.length > 0 && (
        <ul class="shell__links" data-testid="links">
          {links.map((link, index) => (
            <li key={index}>{link}</li>
          ))}
        </ul>
      )}
      <footer class="shell__footer">{t("footer.phase")}</footer>
    </main>
  );
}
