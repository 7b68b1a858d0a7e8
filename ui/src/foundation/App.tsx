import { useEffect, useState } from "preact/hooks";
import { invoke, on } from "../bridge/bridge";
import { t } from "./i18n";

interface AppInfo {
  name: string;
  version: string;
}

// The root of the view: shows that the host answers and which links it handed over.
export function App() {
  const [info, setInfo] = useState<AppInfo | null>(null);
  const [links, setLinks] = useState<string[]>([]);

  useEffect(() => {
    invoke<AppInfo>("app.info").then(setInfo, (error) => console.error("[lumra] app.info", error));
    return on("deep-link-url", (link: string) => setLinks((known) => [...known, link]));
  }, []);

  return (
    <main class="shell">
      <h1 class="shell__title">Lumra</h1>
      <p class="shell__tagline">{t("shell.tagline")}</p>
      <p class="shell__status" data-testid="status">
        {info ? t("shell.connected", { version: info.version }) : t("shell.connecting")}
      </p>
      <section class="shell__events">
        <h2>{t("shell.events.heading")}</h2>
        {links.length === 0 ? (
          <p class="shell__muted">{t("shell.events.empty")}</p>
        ) : (
          <ul data-testid="links">
            {links.map((link, index) => (
              <li key={index}>{link}</li>
            ))}
          </ul>
        )}
      </section>
    </main>
  );
}
