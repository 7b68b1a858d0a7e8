import { useEffect, useState } from "preact/hooks";
import { formatElapsed } from "./elapsed";

// Time since `since` (milliseconds since the epoch) as mm:ss, ticking every second.
export function ElapsedTime({ since, testId = "build-elapsed" }: { since: number; testId?: string }) {
  const [now, setNow] = useState(Date.now());
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(timer);
  }, []);
  return (
    <span class="elapsed" role="timer" data-testid={testId}>
      {formatElapsed(now - since)}
    </span>
  );
}
