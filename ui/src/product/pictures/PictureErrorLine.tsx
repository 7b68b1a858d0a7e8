import { useT } from "../../foundation/i18n";
import { usePictureFailed } from "./pictureError";

// Shown under the preview block when a picture to mark could not be
// prepared (read, captured or exported).
export function PictureErrorLine() {
  const t = useT();
  if (!usePictureFailed()) return null;
  return (
    <p class="pictures__error" role="alert" data-testid="picture-error">
      {t("build.proof.error")}
    </p>
  );
}
