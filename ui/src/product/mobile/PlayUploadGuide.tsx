import { useEffect, useState } from "preact/hooks";
import { MarkdownView } from "../../foundation/MarkdownView";
import { useT } from "../../foundation/i18n";
import { native } from "./nativeActions";

// The steps from a signed package to a Play Store release, in the interface
// language, with the Play Console's address from the host.
export function PlayUploadGuide() {
  const t = useT();
  const [playConsole, setPlayConsole] = useState("");
  useEffect(() => {
    let live = true;
    void native.links().then((links) => {
      if (live && links) setPlayConsole(links.playConsole);
    });
    return () => {
      live = false;
    };
  }, []);
  return (
    <div class="phone-app__guide" data-testid="native-guide">
      <MarkdownView markdown={t("build.native.playGuide", { url: playConsole })} />
    </div>
  );
}
