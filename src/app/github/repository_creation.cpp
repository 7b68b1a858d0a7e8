/*
 * Turns a token and a name into a private GitHub repository by up to three requests in a fixed
 * order. The account's login is fetched first, since the later look-up needs it in its path; then
 * the repository is requested, and when GitHub answers 422 the existing one is examined instead.
 * Each answer is checked before its parts enter an address, and failures leave as one of a few
 * error codes, without GitHub's own text.
 */
#include "app/github/repository_creation.h"

#include <nlohmann/json.hpp>

#include "app/github/github_errors.h"
#include "app/github/github_names.h"
#include "common/json_text.h"

namespace lumra::app {
namespace {

HttpHeaders apiHeaders(const std::string& token) {
    return {{"Authorization", "Bearer " + token},
            {"Accept", "application/vnd.github+json"},
            {"X-GitHub-Api-Version", "2022-11-28"}};
}

Error code(std::string_view which) { return Error{std::string(which)}; }

// The answer, or none for a request that got none.
const HttpResponse* answerOf(const HttpResult& result) { return std::get_if<HttpResponse>(&result); }

// The string member `name` of a JSON object answer, or "".
std::string textMember(const std::string& body, const char* name) {
    // With exceptions turned off, malformed JSON gives a discarded value, which is not an object,
    // so a broken body ends as "" just like a missing member.
    const auto answer = nlohmann::json::parse(body, nullptr, false);
    if (!answer.is_object()) return {};
    const auto found = answer.find(name);
    return found != answer.end() && found->is_string() ? found->get<std::string>() : std::string{};
}

bool isWebAddress(std::string_view url) { return url.starts_with("https://") || url.starts_with("http://"); }

// Asks which account the token belongs to. The login becomes part of later paths, so one that
// fails the name check counts as an unexpected answer.
Result<std::string> ownerOf(const HttpClient& http, const GitHubSettings& settings, const std::string& token) {
    const auto result = http.send({.url = settings.apiOrigin + "/user", .headers = apiHeaders(token)});
    const auto* answer = answerOf(result);
    // Only 401 blames the token here; a 403 falls through to kGitHubApi, unlike in the two
    // repository requests.
    if (answer && answer->status == 401) return code(kGitHubBadToken);
    if (!answer || !answer->successful()) return code(kGitHubApi);
    auto login = textMember(answer->body, "login");
    if (!isGitHubLogin(login)) return code(kGitHubApi);
    return login;
}

// The repository `owner/name` that already exists, when it is private.
Result<GitHubRepository> existingRepository(const HttpClient& http, const GitHubSettings& settings,
                                            const std::string& token, const std::string& owner,
                                            const std::string& name) {
    const auto result =
        http.send({.url = settings.apiOrigin + "/repos/" + owner + "/" + name, .headers = apiHeaders(token)});
    const auto* answer = answerOf(result);
    if (answer && (answer->status == 401 || answer->status == 403)) return code(kGitHubBadToken);
    if (!answer || !answer->successful()) return code(kGitHubApi);
    const auto repository = nlohmann::json::parse(answer->body, nullptr, false);
    // A body that is not an object uses end() as its result, so the next line handles it together
    // with a missing member.
    const auto isPrivate = repository.is_object() ? repository.find("private") : repository.end();
    // Privacy must be stated as a boolean; a missing or odd value is an error and is never read as
    // private, because code is about to be pushed there.
    if (isPrivate == repository.end() || !isPrivate->is_boolean()) return code(kGitHubApi);
    if (!isPrivate->get<bool>()) return code(kGitHubRepoPublic);
    return GitHubRepository{owner, name, repositoryPageUrl(settings, owner, name)};
}

}  // namespace

Result<GitHubRepository> createRepository(const HttpClient& http, const GitHubSettings& settings,
                                          const std::string& token, const std::string& name) {
    // Checked before any request, which also keeps unfit characters out of the path that the
    // look-up of an existing repository builds.
    if (!isRepositoryName(name)) return code(kGitHubRepoName);
    const auto owner = ownerOf(http, settings, token);
    if (!owner.ok()) return fail(owner.error());

    auto headers = apiHeaders(token);
    headers.emplace_back("Content-Type", "application/json");
    const auto result = http.send({
        .method = "POST",
        .url = settings.apiOrigin + "/user/repos",
        .headers = std::move(headers),
        .body = jsonText(nlohmann::json{{"name", name}, {"private", true}, {"auto_init", false}}),
    });
    const auto* answer = answerOf(result);
    if (!answer) return code(kGitHubApi);
    // 422 is taken as a name already in use. If GitHub refused for another reason, the look-up
    // gets no successful answer and the export still ends with an error.
    if (answer->status == 422) return existingRepository(http, settings, token, owner.value(), name);
    if (answer->status == 401 || answer->status == 403) return code(kGitHubBadToken);
    if (answer->status != 201) return code(kGitHubApi);
    // Name and page come from the answer, not from the request, so the result describes the
    // repository GitHub really made. A missing member arrives as "" and has to fail the checks
    // below.
    const auto created = textMember(answer->body, "name");
    const auto page = textMember(answer->body, "html_url");
    if (!isRepositoryName(created) || !isWebAddress(page)) return code(kGitHubApi);
    return GitHubRepository{owner.value(), created, page};
}

}  // namespace lumra::app
