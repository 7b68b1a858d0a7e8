import { ProjectList } from "../workspace/ProjectList";
import { Footer } from "./Footer";
import { useT } from "./i18n";

// The main screen: the product's promise above the place where ideas are built.
export function BuildScreen() {
  const t = useT();
  return (
    <>
      <main class="screen" data-testid="build-screen">
        <header class="hero">
          <h1 class="hero__brand">{t("meta.title")}</h1>
          <p class="hero__title">{t("build.title")}</p>
          <p class="hero__intro">{t("build.intro")}</p>
        </header>
        <ProjectList />
      </main>
      <Footer />
    </>
  );
}
