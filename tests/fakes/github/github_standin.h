#pragma once

#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}

namespace lumra::fakes {

// A loopback stand-in of GitHub: the REST API's GET /user, POST /user/repos
// and GET /repos/<owner>/<name>, and git's smart HTTP over bare repositories
// in a temporary folder, served by git's own http-backend. Every request
// must carry the scripted token: as "Bearer" for the API, as the password of
// the user x-access-token ("Basic") for git. API and web share one origin.
class GitHubStandIn {
public:
    GitHubStandIn();
    ~GitHubStandIn();
    GitHubStandIn(const GitHubStandIn&) = delete;
    GitHubStandIn& operator=(const GitHubStandIn&) = delete;

    // "http://127.0.0.1:<port>".
    std::string origin() const;

    // The one token accepted (default "gh-token").
    void setToken(std::string token);
    // The login GET /user answers; none leaves the member out.
    void setLogin(std::optional<std::string> login);
    // A status GET /user (or POST /user/repos) answers instead of its own; 0
    // for the usual answer.
    void failUser(int status);
    void failCreate(int status);
    // The `name` POST /user/repos answers for the next repositories instead
    // of the one asked for (none: the one asked for).
    void answerCreatedName(std::optional<std::string> name);
    // The `html_url` it answers instead of the repository's page.
    void answerCreatedPage(std::optional<std::string> page);
    // A repository the account already has, with its bare repository.
    void addRepository(const std::string& name, bool isPrivate);
    // Pushes (git-receive-pack) wait until released; pushesHeld() counts the
    // ones waiting.
    void holdPushes();
    void releasePushes();
    int pushesHeld() const;

    // Every request line received so far, "<METHOD> <path>[?<query>]".
    std::vector<std::string> requests() const;
    // The bare repository of the login's `name`.
    std::filesystem::path bareRepository(const std::string& name) const;
    std::string login() const;

private:
    void route();
    // Answers the refusal of an API request without the token or headers.
    bool apiRefused(const httplib::Request& request, httplib::Response& response) const;
    bool gitAuthorised(const std::string& header) const;

    std::filesystem::path root_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable released_;
    std::string token_ = "gh-token";
    std::optional<std::string> login_ = std::string("octo-user");
    int userFailure_ = 0;
    int createFailure_ = 0;
    std::optional<std::string> createdName_;
    std::optional<std::string> createdPage_;
    std::map<std::string, bool> repositories_;  // name -> private
    bool holding_ = false;
    int held_ = 0;
    std::vector<std::string> requests_;
};

}  // namespace lumra::fakes
