import { useEffect, useState } from "preact/hooks";

// End-to-end tests need a real rendering failure. Only a page opened with
// "?crash-test" listens for the "lumra-crash-test" event; it then throws while
// rendering, exactly as a broken screen would.
export function useCrashTestTrigger(): void {
  const [failing, setFailing] = useState(false);
  useEffect(() => {
    if (!new URLSearchParams(window.location.search).has("crash-test")) return;
    const fail = () => setFailing(true);
    window.addEventListener("lumra-crash-test", fail);
    return () => window.removeEventListener("lumra-crash-test", fail);
  }, []);
  if (failing) throw new Error("rendering failure requested by the crash test");
}
