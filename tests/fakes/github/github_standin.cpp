/*
 * Serves a few REST routes from scripted members and hands git's authorised requests to a git
 * http-backend process started for each one. The constructor registers the routes, binds a port
 * and starts the listening thread; httplib then runs handlers on its own threads while a test
 * changes the script, so mutex_ guards that shared state. The mutex is not recursive: login(),
 * bareRepository(), addRepository(), apiRefused() and gitAuthorised() lock it themselves and must
 * be called without it. A repository exists twice, as a map entry for the API and as a bare folder
 * under root_ for git.
 */
#include "github_standin.h"

#include <httplib.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "app/publish/base64.h"

// POSIX leaves this declaration to the program; runOrThrow() passes it on so that git inherits
// this process's environment.
extern char** environ;

namespace lumra::fakes {
namespace {

// Started with posix_spawn, which does not search PATH, so git's backend has to be installed at
// exactly this path.
constexpr const char* kHttpBackend = "/usr/lib/git-core/git-http-backend";

std::filesystem::path freshFolder() {
    // mkdtemp overwrites the six X's in place, so the pattern has to be a writable string and
    // afterwards holds the real folder name.
    std::string pattern = (std::filesystem::temp_directory_path() / "lumra-github-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make the stand-in's folder");
    return pattern;
}

// Finds the program through PATH and blocks until it exits; a failed start, a death by signal and
// a non-zero exit code all throw. The error text reads args[1], so pass at least a program and one
// argument.
void runOrThrow(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0 || waitpid(pid, &status, 0) < 0 ||
        !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("stand-in: " + args.front() + " " + args[1] + " failed");
}

// The CGI answer of git http-backend: its headers (a "Status" among them)
// and its body.
struct CgiAnswer {
    // A CGI program may leave out "Status" when all went well, so 200 stands unless a header
    // replaces it.
    int status = 200;
    std::multimap<std::string, std::string> headers;
    std::string body;
};

// Runs the backend once as a CGI program: the request goes in through environment variables and
// standard input, the answer comes back on standard output. The exit code is not looked at; only
// the output decides the answer.
CgiAnswer runHttpBackend(const std::filesystem::path& root, const httplib::Request& request) {
    // This list is the child's whole environment. GIT_HTTP_EXPORT_ALL serves repositories that
    // lack an export marker file, and a set REMOTE_USER is what makes the backend accept pushes by
    // default. The query is rebuilt from "service" alone, for example "service=git-upload-pack"
    // for info/refs and empty for the POST routes.
    std::vector<std::string> env{"GIT_PROJECT_ROOT=" + root.string(),
                                 "GIT_HTTP_EXPORT_ALL=1",
                                 "REMOTE_USER=x-access-token",
                                 "REMOTE_ADDR=127.0.0.1",
                                 "REQUEST_METHOD=" + request.method,
                                 "PATH_INFO=" + request.path,
                                 "QUERY_STRING=" + (request.params.count("service")
                                                        ? "service=" + request.get_param_value("service")
                                                        : std::string{}),
                                 "CONTENT_TYPE=" + request.get_header_value("Content-Type"),
                                 "CONTENT_LENGTH=" + std::to_string(request.body.size()),
                                 "PATH=" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin")};
    if (request.has_header("Git-Protocol")) env.push_back("GIT_PROTOCOL=" + request.get_header_value("Git-Protocol"));
    // These pointers lead into env's strings, so env must not change from here until the spawn.
    std::vector<char*> envp;
    for (auto& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);

    int input[2], output[2];
    if (pipe(input) != 0 || pipe(output) != 0) throw std::runtime_error("stand-in: no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    // The child keeps only its descriptors 0 and 1. A copy of input[1] left open there would keep
    // its own standard input from ever reaching the end.
    for (const int fd : {input[0], input[1], output[0], output[1]}) posix_spawn_file_actions_addclose(&actions, fd);
    char* argv[] = {const_cast<char*>(kHttpBackend), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, kHttpBackend, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops the child's ends at once; while it still held output[1], the read loop
    // below would never see the end of the output.
    close(input[0]);
    close(output[1]);
    if (spawned != 0) {
        close(input[1]);
        close(output[0]);
        throw std::runtime_error("stand-in: git http-backend did not start");
    }
    // The body is written on a second thread because a pipe holds little: with a large push, the
    // parent could block on writing while the child blocks on output that nobody reads. The thread
    // borrows request.body, so it is joined before this function returns.
    std::thread writer([fd = input[1], &body = request.body] {
        for (std::size_t sent = 0; sent < body.size();) {
            const auto n = write(fd, body.data() + sent, body.size() - sent);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        // Closing the write end tells the child that the body is complete.
        close(fd);
    });
    std::string all;
    char buffer[65536];
    for (ssize_t n; (n = read(output[0], buffer, sizeof buffer)) > 0;) all.append(buffer, static_cast<std::size_t>(n));
    close(output[0]);
    writer.join();
    int status = 0;
    // Reaps the child, which would otherwise stay behind as a zombie.
    waitpid(pid, &status, 0);

    CgiAnswer answer;
    // The headers end at the first blank line, with CRLF line ends or, failing that, bare LF; skip
    // is the length of that separator (4 or 2), so the body starts right after it.
    auto end = all.find("\r\n\r\n");
    std::size_t skip = 4;
    if (end == std::string::npos) {
        end = all.find("\n\n");
        skip = 2;
    }
    if (end == std::string::npos) return {500, {}, "git http-backend gave no headers"};
    std::istringstream head(all.substr(0, end));
    for (std::string line; std::getline(head, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        auto name = line.substr(0, colon);
        auto value = line.substr(line.find_first_not_of(' ', colon + 1));
        // stoi stops at the first non-digit, so "404 Not Found" becomes 404. The line sets the
        // HTTP status and is not passed on as a header.
        if (name == "Status") answer.status = std::stoi(value);
        else answer.headers.emplace(std::move(name), std::move(value));
    }
    answer.body = all.substr(end + skip);
    return answer;
}

void json(httplib::Response& response, int status, const nlohmann::json& body) {
    response.status = status;
    response.set_content(body.dump(), "application/json");
}

}  // namespace

// The routes are in place before the server listens, and the port is bound before the thread
// starts, so origin() is final once the constructor returns.
GitHubStandIn::GitHubStandIn() : root_(freshFolder()), server_(std::make_unique<httplib::Server>()) {
    route();
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("stand-in: no port on 127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // A stop before the listening loop runs would be lost.
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

GitHubStandIn::~GitHubStandIn() {
    // Held pushes are let go first: their handlers wait on released_, and the join below would
    // wait for them forever. The folder goes last, when no handler uses it any more; the
    // error_code form keeps the destructor from throwing.
    releasePushes();
    server_->stop();
    if (thread_.joinable()) thread_.join();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::string GitHubStandIn::origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

void GitHubStandIn::setToken(std::string token) {
    std::lock_guard lock(mutex_);
    token_ = std::move(token);
}

void GitHubStandIn::setLogin(std::optional<std::string> login) {
    std::lock_guard lock(mutex_);
    login_ = std::move(login);
}

void GitHubStandIn::failUser(int status) {
    std::lock_guard lock(mutex_);
    userFailure_ = status;
}

void GitHubStandIn::failCreate(int status) {
    std::lock_guard lock(mutex_);
    createFailure_ = status;
}

void GitHubStandIn::answerCreatedName(std::optional<std::string> name) {
    std::lock_guard lock(mutex_);
    createdName_ = std::move(name);
}

void GitHubStandIn::answerCreatedPage(std::optional<std::string> page) {
    std::lock_guard lock(mutex_);
    createdPage_ = std::move(page);
}

void GitHubStandIn::addRepository(const std::string& name, bool isPrivate) {
    // The folder is made before the map entry, so a failed git init throws and leaves the API
    // unaware of the name. It also comes before the lock, because bareRepository() locks through
    // login().
    runOrThrow({"git", "init", "-q", "--bare", "-b", "main", bareRepository(name).string()});
    std::lock_guard lock(mutex_);
    repositories_[name] = isPrivate;
}

void GitHubStandIn::holdPushes() {
    std::lock_guard lock(mutex_);
    holding_ = true;
}

void GitHubStandIn::releasePushes() {
    std::lock_guard lock(mutex_);
    holding_ = false;
    released_.notify_all();
}

int GitHubStandIn::pushesHeld() const {
    std::lock_guard lock(mutex_);
    return held_;
}

std::vector<std::string> GitHubStandIn::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::string GitHubStandIn::login() const {
    std::lock_guard lock(mutex_);
    // With no login scripted, the folders still need an owner, so the default name stands in here
    // although GET /user leaves the member out.
    return login_.value_or("octo-user");
}

std::filesystem::path GitHubStandIn::bareRepository(const std::string& name) const {
    // Mirrors the URL path /<login>/<name>.git, which the backend resolves against
    // GIT_PROJECT_ROOT. The path follows the current login and existing folders are not moved, so
    // set the login before adding repositories.
    return root_ / login() / (name + ".git");
}

// Returns true once it has filled in the response, and the handler must then return at once. The
// headers are checked before the token, so a request wrong in both gets 400, not 401.
bool GitHubStandIn::apiRefused(const httplib::Request& request, httplib::Response& response) const {
    // The API's version and media type are part of every request's contract.
    if (request.get_header_value("Accept") != "application/vnd.github+json" ||
        request.get_header_value("X-GitHub-Api-Version") != "2022-11-28" ||
        (request.method == "POST" && request.get_header_value("Content-Type") != "application/json")) {
        json(response, 400, {{"message", "unexpected headers"}});
        return true;
    }
    std::lock_guard lock(mutex_);
    if (request.get_header_value("Authorization") == "Bearer " + token_) return false;
    json(response, 401, {{"message", "Bad credentials"}});
    return true;
}

bool GitHubStandIn::gitAuthorised(const std::string& header) const {
    std::lock_guard lock(mutex_);
    return header == "Basic " + app::base64Encoded("x-access-token:" + token_);
}

void GitHubStandIn::route() {
    // Runs before route matching, so refused requests, unknown paths and pushes still being held
    // are recorded too. Returning Unhandled lets httplib go on to the routes.
    server_->set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
        std::string line = request.method + " " + request.path;
        if (request.params.count("service")) line += "?service=" + request.get_param_value("service");
        std::lock_guard lock(mutex_);
        requests_.push_back(std::move(line));
        return httplib::Server::HandlerResponse::Unhandled;
    });

    server_->Get("/user", [this](const httplib::Request& request, httplib::Response& response) {
        if (apiRefused(request, response)) return;
        std::lock_guard lock(mutex_);
        if (userFailure_) return json(response, userFailure_, {{"message", "scripted failure"}});
        auto body = nlohmann::json{{"id", 1}};
        if (login_) body["login"] = *login_;
        json(response, 200, body);
    });

    server_->Post("/user/repos", [this](const httplib::Request& request, httplib::Response& response) {
        if (apiRefused(request, response)) return;
        // With exceptions off, malformed JSON gives a discarded value, which is not an object and
        // so ends in the 400 below. A request that leaves out "private" or sets it to false gets
        // the same answer.
        const auto asked = nlohmann::json::parse(request.body, nullptr, false);
        if (!asked.is_object() || !asked.contains("name") || !asked["name"].is_string() ||
            asked.value("private", false) != true)
            return json(response, 400, {{"message", "Problems parsing JSON"}});
        const auto name = asked["name"].get<std::string>();
        std::optional<std::string> answered, page;
        {
            // The lock ends with this block because addRepository(), login() and the final answer
            // come after it; the scripted values are copied out for use there.
            std::lock_guard lock(mutex_);
            if (createFailure_) return json(response, createFailure_, {{"message", "scripted failure"}});
            if (repositories_.contains(name))
                return json(response, 422,
                            {{"message", "Repository creation failed."},
                             {"errors", {{{"resource", "Repository"}, {"field", "name"},
                                          {"message", "name already exists on this account"}}}}});
            answered = createdName_;
            page = createdPage_;
        }
        addRepository(name, true);
        // Only the answer changes: asked for "app" with "app-1" scripted, the repository is stored
        // as "app" while the reply's name and default page say "app-1".
        const auto shown = answered.value_or(name);
        json(response, 201,
             {{"name", shown}, {"private", true}, {"html_url", page.value_or(origin() + "/" + login() + "/" + shown)}});
    });

    server_->Get(R"(/repos/([^/]+)/([^/]+))", [this](const httplib::Request& request, httplib::Response& response) {
        if (apiRefused(request, response)) return;
        const std::string owner = request.matches[1], name = request.matches[2];
        std::lock_guard lock(mutex_);
        const auto found = repositories_.find(name);
        // Reads login_ directly because the lock is already held. Without a login the comparison
        // is with an empty string, which the route's pattern cannot yield as owner, so the answer
        // is 404.
        if (owner != login_.value_or("") || found == repositories_.end())
            return json(response, 404, {{"message", "Not Found"}});
        json(response, 200,
             {{"name", name}, {"private", found->second}, {"html_url", origin() + "/" + owner + "/" + name}});
    });

    const auto git = [this](const httplib::Request& request, httplib::Response& response) {
        if (!gitAuthorised(request.get_header_value("Authorization"))) {
            response.status = 401;
            // Git usually asks without credentials first and sends them only after this challenge.
            response.set_header("WWW-Authenticate", "Basic realm=\"GitHub\"");
            return;
        }
        // Only the POST that carries the push waits; its info/refs request before it does not.
        // When nothing is held, the count rises and falls under one lock, so pushesHeld() does not
        // see it.
        if (request.path.ends_with("/git-receive-pack")) {
            std::unique_lock lock(mutex_);
            ++held_;
            released_.wait(lock, [this] { return !holding_; });
            --held_;
        }
        // Runs without the lock, so a slow transfer does not block the API or the test's calls.
        const auto answer = runHttpBackend(root_, request);
        response.status = answer.status;
        std::string type = "application/octet-stream";
        for (const auto& [name, value] : answer.headers) {
            // Content-Type is kept apart because set_content() sets that header itself.
            if (name == "Content-Type") type = value;
            else response.set_header(name, value);
        }
        response.set_content(answer.body, type);
    };
    server_->Get(R"(/[^/]+/[^/]+\.git/info/refs)", git);
    server_->Post(R"(/[^/]+/[^/]+\.git/git-(upload|receive)-pack)", git);
}

}  // namespace lumra::fakes
