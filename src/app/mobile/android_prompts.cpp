/*
 * Fills the application id into the instruction text for the chosen language; the two methods
 * differ only in the template they load.
 */
#include "app/mobile/android_prompts.h"

#include "app/prompts/prompt_texts.h"

namespace lumra::app {

std::string androidApkPrompt(std::string_view language, std::string_view appId) {
    return fillTemplate(promptText(language, "android_apk.txt"), {{"appId", std::string(appId)}});
}

std::string androidAabPrompt(std::string_view language, std::string_view appId) {
    return fillTemplate(promptText(language, "android_aab.txt"), {{"appId", std::string(appId)}});
}

}  // namespace lumra::app
