import { useEffect, useRef, useState } from "preact/hooks";
import { ElapsedTime } from "../pipeline/ElapsedTime";
import { Spinner } from "../pipeline/Spinner";
import { useT } from "../foundation/i18n";
import { useStore } from "../foundation/store";
import { account, type InstallResult } from "./accountActions";
import type { InstallFailure } from "./accountState";
import { useLinks } from "./links";
import "./account.css";

interface Props {
  onInstalled: () => void;
  onRetry: () => void;
}

// The installation under way, kept outside the panel so that a panel shown
// again while it runs still learns how it ended.
let running: Promise<InstallResult> | null = null;

// One click installs Claude Code; the host keeps the installation's state,
// so the panel shows it wherever and whenever it is opened.
export function ClaudeInstallPanel({ onInstalled, onRetry }: Props) {
  const t = useT();
  const links = useLinks();
  const { install } = useStore("account");
  // The click is seen before the host's state says the installation runs.
  const [starting, setStarting] = useState(false);
  const [clickedAt, setClickedAt] = useState<number | null>(null);
  // How the installation this view waited for ended, in case the host's state lags.
  const [ended, setEnded] = useState<{ failure: InstallFailure | null } | null>(null);
  const installed = useRef(onInstalled);
  installed.current = onInstalled;
  const mounted = useRef(true);

  const follow = (installation: Promise<InstallResult>) => {
    installation.then(
      (result) => {
        if (!mounted.current) return;
        setStarting(false);
        if (result.ok) installed.current();
        else setEnded({ failure: result.cancelled ? null : (result.kind ?? "generic") });
      },
      (error) => {
        console.error("[lumra] account.installClaudeCode failed:", error);
        if (!mounted.current) return;
        setStarting(false);
        setEnded({ failure: "generic" });
      },
    );
  };

  useEffect(() => {
    if (running) follow(running);
    return () => {
      mounted.current = false;
    };
  }, []);

  const start = () => {
    setStarting(true);
    setClickedAt(Date.now());
    setEnded(null);
    const installation = account.installClaudeCode();
    running = installation;
    const forget = () => {
      if (running === installation) running = null;
    };
    installation.then(forget, forget);
    follow(installation);
  };

  if (starting || install.running) {
    const since = install.startedAt ?? clickedAt;
    return (
      <div class="claude-install" data-testid="claude-install-running">
        <p class="pipeline-working__line" role="status">
          <Spinner />
          {t("build.noClaude.installing")}
        </p>
        <div class="install-progress" role="progressbar" aria-label={t("build.noClaude.installing")}>
          <span class="install-progress__bar" />
        </div>
        <div class="pipeline-actions">
          {since !== null && <ElapsedTime since={since} testId="claude-install-elapsed" />}
          <button
            type="button"
            class="button"
            data-testid="claude-install-cancel"
            onClick={() => void account.cancelInstall()}
          >
            {t("build.noClaude.cancel")}
          </button>
        </div>
      </div>
    );
  }

  const failure = ended ? ended.failure : install.failure;
  return (
    <div class="claude-install">
      <div class="pipeline-actions">
        <button type="button" class="button button--primary" data-testid="claude-install" onClick={start}>
          {t("build.noClaude.install")}
        </button>
        <a class="button" data-testid="claude-install-guide" href={links?.claudeDocs}>
          {t("build.noClaude.cta")}
        </a>
        <button type="button" class="button" data-testid="claude-install-retry" onClick={() => onRetry()}>
          {t("build.noClaude.retry")}
        </button>
      </div>
      {failure && (
        <p
          class="account-line account-line--danger"
          role="alert"
          data-testid="claude-install-failure"
          data-kind={failure}
        >
          {t(`build.noClaude.fail.${failure}`, { host: links?.cloudHost ?? "" })}
        </p>
      )}
    </div>
  );
}
