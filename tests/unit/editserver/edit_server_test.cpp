/*
 * Exercises the edit server over real loopback sockets while note deadlines follow a clock the
 * test moves. The fixture starts the server, opens one panel and reads the token from the overlay
 * page. A valid note holds its HTTP request open until the test acknowledges the event's id, moves
 * the clock past the deadline or stops the server, so such posts run on other threads. Raw sockets
 * carry the requests whose headers must go out exactly as written.
 */
#include "host/editserver/edit_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <map>
#include <regex>
#include <thread>

#include "editserver/fake_desktop.h"
#include "support/manual_clock.h"

namespace lumra::host {
namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;

// One connection to `address`:`port`: sends `request` as it stands and reads
// until the server closes; empty when the connection is refused.
std::string rawExchange(const char* address, std::uint16_t port, const std::string& request) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    inet_pton(AF_INET, address, &to.sin_addr);
    std::string reply;
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
        // Without MSG_NOSIGNAL, sending to a connection the server has already closed would raise
        // SIGPIPE and end the whole test program.
        send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        char buffer[4096];
        for (ssize_t got; (got = recv(fd, buffer, sizeof buffer, 0)) > 0;) reply.append(buffer, std::size_t(got));
    }
    close(fd);
    return reply;
}

class EditServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The steps build on each other: the port is known only after a successful start, and the
        // page must be fetched before a note can carry the token.
        ASSERT_TRUE(server.start(desktop.sink()).ok());
        port = *server.port();
        sid = *server.openPanel("/home/u/LumraProjects/app");
        // The page is the only place the token can be read from.
        const auto page = client().Get("/overlay?s=" + sid);
        ASSERT_TRUE(page);
        std::smatch match;
        ASSERT_TRUE(std::regex_search(page->body, match, std::regex("const TOKEN = \"([0-9a-f]{48})\";")));
        token = match[1].str();
    }

    // Each call builds its own client, so concurrent posts do not queue behind one connection. The
    // 30 seconds are real time, unlike the note deadline, and leave room for responses that are
    // held back.
    httplib::Client client() {
        httplib::Client c("127.0.0.1", port);
        c.set_read_timeout(30s);
        return c;
    }

    Json validNote(const std::string& text = "make the button red") {
        return {{"token", token}, {"note", text}, {"sid", sid}};
    }

    httplib::Result post(const std::string& body, const httplib::Headers& headers = {}) {
        return client().Post("/edit", headers, body, "application/json");
    }

    std::future<httplib::Result> postLater(const Json& body) {
        // The body becomes text before the thread starts, so the caller's Json may go away. The
        // thread still uses the fixture, and the future's destructor waits for it to finish.
        return std::async(std::launch::async, [this, text = body.dump()] { return post(text); });
    }

    static Json statusOf(const httplib::Result& result) { return Json::parse(result->body).at("status"); }

    // The clock and the desktop come before the server that uses them, so they are destroyed after
    // it.
    test::ManualClock clock;
    test::FakeDesktop desktop;
    EditServer server{clock};
    std::uint16_t port = 0;
    std::string sid, token;
};

TEST_F(EditServerTest, ListensOnTheLoopbackAddressOnly) {
    const std::string get = "GET /overlay HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
    EXPECT_EQ(rawExchange("127.0.0.1", port, get).rfind("HTTP/1.1 200", 0), 0u);
    EXPECT_EQ(rawExchange("127.0.0.2", port, get), "") << "not bound to every address";

    // No other socket can share the port, not even one of this user.
    const int rival = socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    // SO_REUSEPORT lets sockets of one user share an address only when each of them has set it.
    // The rival sets it, so its failing bind shows that the listening socket did not.
    setsockopt(rival, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes);
    setsockopt(rival, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in same{};
    same.sin_family = AF_INET;
    same.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &same.sin_addr);
    EXPECT_NE(bind(rival, reinterpret_cast<sockaddr*>(&same), sizeof same), 0);
    close(rival);
    EXPECT_FALSE(server.start(desktop.sink()).ok()) << "started once only";
    EXPECT_EQ(server.port(), port);
}

TEST_F(EditServerTest, HostileRequestsAreRefusedOneByOne) {
    const auto p = std::to_string(port);
    const auto body = validNote().dump();
    struct Case {
        std::string what, request, statusLine, body;
    };
    // The named fault alone should decide each reply. HTTP/1.0 is used without Host because 1.1
    // demands that header, the foreign-origin note has the right token and length, and the unknown
    // route comes with an accepted host so that it gets as far as the 404.
    const Case raw[] = {
        {"foreign host", "GET /overlay HTTP/1.1\r\nHost: evil.example:" + p + "\r\n\r\n", "HTTP/1.1 403",
         "forbidden"},
        {"no host", "GET /overlay HTTP/1.0\r\n\r\n", "HTTP/1.1 403", "forbidden"},
        {"two hosts, foreign first", "GET /overlay HTTP/1.1\r\nHost: evil.example\r\nHost: 127.0.0.1:" + p + "\r\n\r\n",
         "HTTP/1.1 403", "forbidden"},
        {"note from a foreign origin",
         "POST /edit HTTP/1.1\r\nHost: 127.0.0.1:" + p + "\r\nOrigin: https://evil.example\r\nContent-Type: "
         "application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body,
         "HTTP/1.1 403", R"({"status":"forbidden"})"},
        {"unknown route", "GET /etc/passwd HTTP/1.1\r\nHost: localhost:" + p + "\r\n\r\n", "HTTP/1.1 404",
         "not found"},
    };
    for (const auto& c : raw) {
        const auto reply = rawExchange("127.0.0.1", port, c.request);
        EXPECT_EQ(reply.rfind(c.statusLine, 0), 0u) << c.what << ": " << reply.substr(0, 40);
        EXPECT_TRUE(reply.ends_with("\r\n\r\n" + c.body)) << c.what;
    }

    Json noToken = validNote();
    noToken.erase("token");
    Json badToken = validNote();
    badToken["token"] = std::string(48, 'f');
    Json strangerPanel = validNote();
    strangerPanel["sid"] = std::string(48, 'f');
    Json oversized = validNote(std::string(200000, 'x'));
    struct NoteCase {
        std::string what, body;
        int status;
        std::string word;
    };
    // Malformed JSON gets the same 403 as a wrong token although the right one is in its text, and
    // so does the 200,000-character note, which is over 65,536 bytes.
    const NoteCase notes[] = {
        {"no token", noToken.dump(), 403, "forbidden"},
        {"wrong token", badToken.dump(), 403, "forbidden"},
        {"unknown panel", strangerPanel.dump(), 409, "stale_panel"},
        {"malformed JSON", "{\"token\": \"" + token + "\", ", 403, "forbidden"},
        {"body over 64 KiB", oversized.dump(), 403, "forbidden"},
        {"only white space", validNote(" \n ").dump(), 400, "empty"},
    };
    for (const auto& c : notes) {
        const auto result = post(c.body);
        ASSERT_TRUE(result) << c.what;
        EXPECT_EQ(result->status, c.status) << c.what;
        EXPECT_EQ(result->get_header_value("Content-Type"), "application/json; charset=utf-8");
        EXPECT_EQ(statusOf(result), c.word) << c.what;
    }

    // A body far beyond what is read still gets an answer, and the server
    // goes on serving.
    const auto huge = post(validNote(std::string(3 << 20, 'x')).dump());
    ASSERT_TRUE(huge);
    EXPECT_GE(huge->status, 400);
    EXPECT_EQ(desktop.eventCount(), 0u);

    // More than four notes were refused above. Had they kept their places among the four allowed
    // in flight, this valid one would be answered 429 instead of reaching the desktop.
    auto answer = postLater(validNote());
    const auto event = desktop.waitForEvents(1).at(0);
    EXPECT_TRUE(server.acknowledge(event.at("id"), "accepted"));
    EXPECT_EQ(answer.get()->status, 200);
}

TEST_F(EditServerTest, FiftyNotesAtOnceNeverPutMoreThanFourInFlight) {
    constexpr int kNotes = 50;
    std::vector<std::future<httplib::Result>> answers;
    for (int i = 0; i < kNotes; ++i) answers.push_back(postLater(validNote("note " + std::to_string(i))));

    // Four wait for the desktop; every other one is turned away meanwhile.
    const auto events = desktop.waitForEvents(4);
    const auto readyCount = [&] {
        int ready = 0;
        for (auto& answer : answers) ready += answer.wait_for(0s) == std::future_status::ready;
        return ready;
    };
    // The limit is real time and only keeps a failure from hanging. With four notes held, at most
    // 50 - 4 = 46 answers can be ready.
    for (const auto end = std::chrono::steady_clock::now() + 20s;
         readyCount() < kNotes - 4 && std::chrono::steady_clock::now() < end;)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(readyCount(), kNotes - 4);
    EXPECT_EQ(desktop.eventCount(), 4u);

    for (const auto& event : events) EXPECT_TRUE(server.acknowledge(event.at("id"), "accepted"));
    std::map<int, int> codes;
    for (auto& answer : answers) {
        const auto result = answer.get();
        ASSERT_TRUE(result) << "every request gets an answer: " << httplib::to_string(result.error());
        ++codes[result->status];
        EXPECT_EQ(statusOf(result), result->status == 200 ? "accepted" : "busy_server");
    }
    EXPECT_EQ(codes, (std::map<int, int>{{200, 4}, {429, kNotes - 4}}));
    // Still four after places became free: refused notes were not queued for later delivery.
    EXPECT_EQ(desktop.eventCount(), 4u);
}

TEST_F(EditServerTest, AcknowledgementBeforeTheDeadlineAnswersTheBrowser) {
    auto answer = postLater(validNote());
    const auto event = desktop.waitForEvents(1).at(0);
    EXPECT_EQ(event.at("project"), "/home/u/LumraProjects/app");
    // 20 seconds is short of the 25-second deadline, so the note still waits and the desktop's
    // word sets the code, here 409.
    clock.advance(20s);
    EXPECT_TRUE(server.acknowledge(event.at("id"), "wrong_project"));
    const auto result = answer.get();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 409);
    EXPECT_EQ(statusOf(result), "wrong_project");
}

TEST_F(EditServerTest, AcknowledgementAfterTheDeadlineIsIgnored) {
    auto answer = postLater(validNote());
    const auto event = desktop.waitForEvents(1).at(0);
    // The event was awaited first, so the note is already in flight when the clock jumps; time
    // moved earlier would not count towards its deadline.
    clock.advance(30s);
    const auto result = answer.get();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 504);
    EXPECT_EQ(statusOf(result), "timeout");
    EXPECT_FALSE(server.acknowledge(event.at("id"), "accepted"));
}

TEST_F(EditServerTest, StoppingAnswersWaitingNotesAndClosesThePort) {
    auto answer = postLater(validNote());
    desktop.waitForEvents(1);
    server.stop();
    const auto result = answer.get();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 503);
    EXPECT_EQ(server.port(), std::nullopt);
    // The saved port is needed here, since server.port() is already empty.
    EXPECT_EQ(rawExchange("127.0.0.1", port, "GET /overlay HTTP/1.0\r\n\r\n"), "");
}

TEST(EditServerStartTest, WithoutARandomSourceTheServerStaysOff) {
    test::CountingIds ids;
    ids.failing = true;
    EditServer server(steadyClock(), ids.source());
    const auto started = server.start([](const Json&) { return true; });
    ASSERT_FALSE(started.ok());
    EXPECT_NE(started.error().find("random"), std::string::npos);
    EXPECT_EQ(server.port(), std::nullopt);
    EXPECT_EQ(server.openPanel("/p"), std::nullopt);
}

TEST(EditServerStartTest, PanelIdentitiesAreFreshHexSecrets) {
    // This server is not started: opening a panel does not need a listening port. The same path
    // opened twice gets two identities.
    EditServer server;
    const auto first = server.openPanel("/p");
    const auto second = server.openPanel("/p");
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(std::regex_match(*first, std::regex("[0-9a-f]{48}")));
    EXPECT_NE(*first, *second);
}

}  // namespace
}  // namespace lumra::host
