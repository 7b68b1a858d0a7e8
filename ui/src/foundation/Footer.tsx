import { useEffect, useState } from "preact/hooks";
import { invoke } from "../bridge/bridge";
import { useT } from "./i18n";

// The early-access note with the application's version, bottom-left.
export function Footer() {
  const t = useT();
  const [version, setVersion] = useState("");

  useEffect(() => {
    invoke<{ version: string }>("app.info").then(
      (info) => setVersion(info.version),
      (error) => console.warn("[lumra] footer: the application version is unknown:", error),
    );
  }, []);

  return (
    <footer class="footer" data-testid="footer">
      {t("footer.phase")}
      {version && ` · v${version}`}
    </footer>
  );
}
