import { useContext, useState } from "preact/hooks";
import { LocaleContext, useT } from "../../foundation/i18n";
import { ElapsedTime } from "../../pipeline/ElapsedTime";
import type { PipelineState } from "../../pipeline/pipelineState";
import { native, type NativeArtifact } from "./nativeActions";
import { PlayUploadGuide } from "./PlayUploadGuide";
import "./mobile.css";

const ctaKey: Record<NativeArtifact, string> = { apk: "build.native.ctaApk", aab: "build.native.ctaAab" };
const readyKey: Record<NativeArtifact, string> = { apk: "build.native.readyApk", aab: "build.native.readyAab" };

// The grow tab's phone-app group: the test APK and the signed Play Store
// bundle, what the last request came to, and the upload guide.
export function PhoneAppSection({ state }: { state: PipelineState }) {
  const t = useT();
  const language = useContext(LocaleContext);
  const [guideOpen, setGuideOpen] = useState(false);
  const packaging = state.nativeStatus === "packaging";
  const publishing = state.deployStatus === "building" || state.deployStatus === "uploading";
  const artifact = state.nativeArtifact;
  const artifactPath = artifact === "aab" ? state.nativeAabPath : artifact === "apk" ? state.nativeApkPath : null;

  const button = (kind: NativeArtifact) => (
    <button
      type="button"
      class="button"
      data-testid={`native-${kind}`}
      disabled={packaging || publishing}
      onClick={() => void native.package(kind, language)}
    >
      {t(packaging && artifact === kind ? "build.native.packaging" : ctaKey[kind])}
    </button>
  );

  return (
    <section class="phone-app" data-testid="phone-app-section" aria-labelledby="phone-app-title">
      <h3 class="phone-app__title" id="phone-app-title">
        {t("build.native.title")}
      </h3>
      <p class="pipeline-hint">{t("build.native.hint")}</p>
      <p class="phone-app__caption">{t("build.native.groupPackage")}</p>
      <div class="pipeline-actions">
        {button("apk")}
        {button("aab")}
        {packaging && (
          <button type="button" class="button button--secondary" data-testid="native-cancel" onClick={() => void native.cancel()}>
            {t("build.native.cancel")}
          </button>
        )}
        {state.nativeStatus === "ready" && artifactPath && (
          <button type="button" class="button button--secondary" data-testid="native-reveal" onClick={() => void native.openFolder()}>
            {t("build.native.reveal")}
          </button>
        )}
        <button
          type="button"
          class="button button--secondary"
          data-testid="native-guide-toggle"
          aria-expanded={guideOpen}
          onClick={() => setGuideOpen(!guideOpen)}
        >
          {t("build.native.guide")}
        </button>
      </div>
      {packaging && (
        <p class="phone-app__progress" data-testid="native-progress">
          <span role="status" data-testid="native-activity">
            {t(`build.activity.${state.buildActivityKey ?? "start"}`)}
          </span>
          {state.nativeStartedAt !== null && <ElapsedTime since={state.nativeStartedAt} testId="native-elapsed" />}
        </p>
      )}
      {state.nativeStatus === "ready" && artifact && (
        <p class="phone-app__line phone-app__line--positive" role="status" data-testid="native-ready">
          {t(readyKey[artifact])}
        </p>
      )}
      {state.nativeStatus === "error" && (
        <>
          <p class="phone-app__line phone-app__line--danger" role="alert" data-testid="native-error">
            {state.nativeError || t("build.native.error")}
          </p>
          {artifact && (state.nativePrereqIssue || state.nativeSdkBlocked) && (
            <div class="pipeline-actions">
              {state.nativePrereqIssue && (
                <>
                  <button type="button" class="button" data-testid="native-install-studio" onClick={() => void native.openStudioPage()}>
                    {t("build.native.installStudio")}
                  </button>
                  <button
                    type="button"
                    class="button button--secondary"
                    data-testid="native-recheck"
                    disabled={publishing}
                    onClick={() => void native.package(artifact, language)}
                  >
                    {t("build.native.recheck")}
                  </button>
                </>
              )}
              {state.nativeSdkBlocked && (
                <button
                  type="button"
                  class="button button--secondary"
                  data-testid="native-sdk-force"
                  onClick={() => void native.package(artifact, language, true)}
                >
                  {t("build.native.sdkForce")}
                </button>
              )}
            </div>
          )}
        </>
      )}
      {guideOpen && <PlayUploadGuide />}
    </section>
  );
}
