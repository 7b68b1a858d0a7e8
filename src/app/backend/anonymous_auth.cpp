/*
 * Decides whether a product needs guest sign-in, asking the specification first, then the
 * multiplayer flag, and walking the product's files only when both say no.
 */
#include "app/backend/anonymous_auth.h"

#include "app/pipeline/gates/file_text.h"
#include "app/pipeline/gates/folder_walk.h"
#include "app/pipeline/gates/source_comments.h"
#include "app/prompts/spec_traits.h"
#include "common/js_regex.h"

namespace lumra::app {
namespace {

// Script and component files of the web frameworks a product may use.
const JsRegex& sourceFilePattern() {
    static const JsRegex pattern = JsRegex::compile(R"(\.(?:[cm]?[jt]sx?|vue|svelte|astro)$)", "i").value();
    return pattern;
}

bool sourcesSignInAnonymously(const std::string& folder) {
    bool found = false;
    walkProductFolder(folder, [&](std::string_view relativePath, const std::filesystem::path& path) {
        // Once a file has matched, the rest are passed over unread, which also keeps a later file
        // from setting `found` back to false.
        if (found || !sourceFilePattern().test(relativePath)) return;
        const auto text = readFileText(path);
        // A file that yields no text counts as one without the call.
        found = text && withoutComments(*text).find("signInAnonymously(") != std::string::npos;
    });
    return found;
}

}  // namespace

bool wantsAnonymousAuth(std::string_view spec, bool multiplayer, const std::string& folder) {
    return wantsGuestSignIn(spec) || multiplayer || sourcesSignInAnonymously(folder);
}

}  // namespace lumra::app
