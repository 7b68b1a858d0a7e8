#include "app/mobile/android_prompts.h"
#include "app/mobile/store_listing_prompt.h"

#include <gtest/gtest.h>

namespace lumra::test {
namespace {

const std::string kAppId = "dev.lumra.recipebook.u0123456789abcdef";

// What the agent acts on literally, the same in both languages: the id, the
// commands, the paths Lumra checks afterwards and the secrets' places.
TEST(AndroidPrompts, BothLanguagesCarryTheIdCommandsAndPaths) {
    for (const std::string language : {"en", "tr"}) {
        SCOPED_TRACE(language);
        const auto apk = app::androidApkPrompt(language, kAppId);
        for (const char* literal :
             {"`dev.lumra.recipebook.u0123456789abcdef`", "npm run build", "npx cap add android",
              "npx cap sync android", "./gradlew assembleDebug", "gradlew.bat assembleDebug",
              "android/app/build/outputs/apk/debug/app-debug.apk", "/android/local.properties", "webDir", "'dist'"}) {
            EXPECT_NE(apk.find(literal), std::string::npos) << literal;
        }

        const auto aab = app::androidAabPrompt(language, kAppId);
        for (const char* literal :
             {"`dev.lumra.recipebook.u0123456789abcdef`", "`/lumra-signing/`", "`/android/key.properties`",
              "randomBytes(24).toString('base64')",
              "keytool -genkeypair -v -keystore lumra-signing/upload-keystore.jks -alias upload -keyalg RSA "
              "-keysize 2048 -validity 10000",
              "\"CN=<appName>, O=Lumra, C=TR\"", "\"keyAlias\": \"upload\"", "\"storeFile\": \"upload-keystore.jks\"",
              "signingConfig signingConfigs.release", "./gradlew bundleRelease", "gradlew.bat bundleRelease",
              "android/app/build/outputs/bundle/release/app-release.aab", "jarsigner -verify", "\"jar verified\""}) {
            EXPECT_NE(aab.find(literal), std::string::npos) << literal;
        }
        // The secrets are ignored by git before the key exists.
        EXPECT_LT(aab.find("`/lumra-signing/`"), aab.find("keytool -genkeypair"));
    }
    EXPECT_NE(app::androidApkPrompt("en", kAppId), app::androidApkPrompt("tr", kAppId));
}

// The saved listing is read by its headings, so each language has its three,
// verbatim and in order, and the file it reads.
TEST(StoreListingPrompt, ThreeHeadingsInOrderPerLanguage) {
    const std::map<std::string, std::vector<std::string>> headings{
        {"en",
         {"\n## App name (≤30 characters)\n", "\n## Short description (≤80 characters)\n",
          "\n## Full description (≤4000 characters)\n"}},
        {"tr",
         {"\n## Uygulama adı (≤30 karakter)\n", "\n## Kısa açıklama (≤80 karakter)\n",
          "\n## Tam açıklama (≤4000 karakter)\n"}},
    };
    for (const auto& [language, expected] : headings) {
        SCOPED_TRACE(language);
        const auto prompt = app::storeListingPrompt(language);
        std::size_t last = 0;
        for (const auto& heading : expected) {
            const auto at = prompt.find(heading);
            ASSERT_NE(at, std::string::npos) << heading;
            EXPECT_GT(at, last) << heading;
            last = at;
        }
        EXPECT_NE(prompt.find("LUMRA-SPEC.md"), std::string::npos);
    }
}

}  // namespace
}  // namespace lumra::test
