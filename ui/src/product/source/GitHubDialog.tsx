import { useEffect, useRef, useState } from "preact/hooks";
import { dropChannel, invoke } from "../../bridge/bridge";
import { useT } from "../../foundation/i18n";
import { ModalDialog } from "../../foundation/ModalDialog";
import { Spinner } from "../../pipeline/Spinner";
import "./github.css";

type PushStep = "creating" | "committing" | "checking" | "uploading";
type PushAnswer = { url: string } | { error: string; message: string };

type Pushing =
  | { phase: "idle" }
  | { phase: "working"; step: PushStep | null; startedAt: number }
  | { phase: "done"; url: string }
  | { phase: "failed"; message: string };

// Moves the product's code into a new private repository of the user's
// GitHub account. The token lives only in this dialog's state: it is sent
// with the one push, emptied once the push succeeded and gone with the dialog.
export function GitHubDialog({ onClose }: { onClose: () => void }) {
  const t = useT();
  const [token, setToken] = useState("");
  const [name, setName] = useState("");
  const [pushing, setPushing] = useState<Pushing>({ phase: "idle" });
  const [now, setNow] = useState(() => Date.now());
  const open = useRef(true);
  const working = pushing.phase === "working";

  useEffect(() => {
    invoke<{ name: string }>("github.defaultName")
      .then((answer) => open.current && setName((typed) => typed || answer.name))
      .catch((error) => console.warn("[lumra] github.defaultName failed:", error));
    return () => {
      open.current = false;
    };
  }, []);

  useEffect(() => {
    if (!working) return;
    const timer = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(timer);
  }, [working]);

  const push = async () => {
    const startedAt = Date.now();
    setNow(startedAt);
    setPushing({ phase: "working", step: null, startedAt });
    const onStep = ({ step }: { step: PushStep }) =>
      setPushing((before) => (before.phase === "working" ? { ...before, step } : before));
    try {
      const answer = await invoke<PushAnswer>("github.push", { token: token.trim(), name: name.trim(), onStep });
      if (!open.current) return;
      if ("url" in answer) {
        setToken("");
        setPushing({ phase: "done", url: answer.url });
      } else {
        setPushing({ phase: "failed", message: answer.message });
      }
    } catch (error) {
      console.warn("[lumra] github.push was refused:", error);
      if (open.current) setPushing({ phase: "failed", message: t("github.failed") });
    } finally {
      dropChannel(onStep);
    }
  };

  const openToken = () =>
    invoke("github.openTokenPage").catch((error) => console.warn("[lumra] the token page did not open:", error));
  const openRepository = (url: string) =>
    invoke("github.openRepository", { url }).catch((error) =>
      console.warn("[lumra] the repository did not open:", error),
    );
  const close = () => {
    if (!working) onClose();
  };
  const seconds = working ? Math.max(0, Math.floor((now - pushing.startedAt) / 1000)) : 0;

  return (
    <ModalDialog title={t("github.title")} width="md" closeLabel={t("github.close")} onClose={close}>
      <div class="github" data-testid="github-dialog">
        <p>{t("github.intro")}</p>
        <label class="github__field">
          <span>{t("github.tokenLabel")}</span>
          <input
            class="github__input github__input--mono"
            type="password"
            autocomplete="new-password"
            spellcheck={false}
            data-testid="github-token"
            placeholder={t("github.tokenPlaceholder")}
            value={token}
            disabled={working}
            onInput={(event) => setToken(event.currentTarget.value)}
          />
        </label>
        <button type="button" class="github__link" data-testid="github-create-token" onClick={() => void openToken()}>
          {t("github.createToken")}
        </button>
        <label class="github__field">
          <span>{t("github.repoLabel")}</span>
          <input
            class="github__input"
            type="text"
            autocomplete="off"
            spellcheck={false}
            data-testid="github-name"
            placeholder={t("github.repoPlaceholder")}
            value={name}
            disabled={working}
            onInput={(event) => setName(event.currentTarget.value)}
          />
        </label>
        <p class="pipeline-hint">{t("github.privacyNote")}</p>
        {working && (
          <p class="github__progress" role="status" data-testid="github-progress">
            <Spinner />
            <span>{pushing.step ? t(`github.step.${pushing.step}`) : ""}</span>
            <span class="github__elapsed">{t("github.elapsed", { n: seconds })}</span>
          </p>
        )}
        {pushing.phase === "done" && (
          <div class="github__done" role="status" data-testid="github-done">
            <p>{t("github.done")}</p>
            <p class="github__url" data-testid="github-url">
              {pushing.url}
            </p>
            <button
              type="button"
              class="button"
              data-testid="github-open"
              onClick={() => void openRepository(pushing.url)}
            >
              {t("github.open")}
            </button>
          </div>
        )}
        {pushing.phase === "failed" && (
          <p class="github__error" role="alert" data-testid="github-error">
            {pushing.message}
          </p>
        )}
        <div class="pipeline-actions">
          <button
            type="button"
            class="button button--primary github__push"
            data-testid="github-push"
            disabled={working || token.trim() === "" || name.trim() === ""}
            onClick={() => void push()}
          >
            {working && <Spinner />}
            {t("github.push")}
          </button>
          <button type="button" class="button" data-testid="github-cancel" disabled={working} onClick={close}>
            {t("github.cancel")}
          </button>
        </div>
      </div>
    </ModalDialog>
  );
}
