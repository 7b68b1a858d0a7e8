/*
 * Checks the edit service without sockets: requests are built by hand and passed to handle(),
 * which returns at once for a page or a refusal but blocks while a note waits for the desktop. A
 * note that passes the checks gets an id, is delivered to the fake desktop as an event, and is
 * released by an answer for that id, by the clock reaching the deadline or by closing the pending
 * notes. Tests that leave a note waiting therefore call handle() on another thread and wait for
 * the event before they go on.
 */
#include "host/editserver/edit_service.h"

#include <gtest/gtest.h>

#include <future>
#include <regex>

#include "editserver/fake_desktop.h"
#include "support/manual_clock.h"

namespace lumra::host {
namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;

// The Host and Origin values in the tests spell this port out, so they must change along with it.
constexpr std::uint16_t kPort = 4321;
// The letters matter: with digits only, the case that sends the token in upper case would send the
// same token.
const std::string kToken = "0123456789abcdef0123456789abcdef0123456789abcdef";

class EditServiceTest : public ::testing::Test {
protected:
    EditServiceTest() { panels.add(kSid, "/home/u/LumraProjects/app"); }

    EditRequest request(std::string method, std::string target, std::string body = "") {
        return {std::move(method), std::move(target), {{"Host", "127.0.0.1:4321"}}, std::move(body)};
    }

    // Notes carry no Origin header unless a test adds one, and the service accepts them that way.
    EditRequest note(const Json& body) { return request("POST", "/edit", body.dump()); }

    Json validNote(const std::string& text = "make the button red") {
        return {{"token", kToken}, {"note", text}, {"sid", kSid}};
    }

    // Sends a note that will wait for the desktop, and the event it caused.
    std::pair<std::future<EditResponse>, Json> pendingNote(const Json& body) {
        // The count taken beforehand is also the index of the new event, so with two events seen
        // before, this waits for three and returns events.at(2). That holds only while no other
        // note is being sent at the same time.
        const auto before = desktop.eventCount();
        // The request is moved into the lambda, so the thread does not depend on this frame after
        // the helper returns.
        auto answer = std::async(std::launch::async, [this, r = note(body)] { return service.handle(r); });
        auto events = desktop.waitForEvents(before + 1);
        return {std::move(answer), events.at(before)};
    }

    static Json statusOf(const EditResponse& response) { return Json::parse(response.body).at("status"); }

    const std::string kSid = std::string(48, 'c');
    test::ManualClock clock;
    test::FakeDesktop desktop;
    test::CountingIds ids;
    PanelRegistry panels;
    PendingNotes pending;
    // The service works on the members above, so it is declared last and destroyed first.
    EditService service{kToken, kPort, {panels, pending, desktop.sink(), clock, ids.source()}};
};

TEST_F(EditServiceTest, ServesOnlyRequestsAddressedToItsOwnHost) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> headers;
        int status;
    };
    const Case cases[] = {
        {{{"Host", "127.0.0.1:4321"}}, 200},
        {{{"Host", "localhost:4321"}}, 200},
        {{{"host", "localhost:4321"}}, 200},
        {{{"Host", "evil.example:4321"}}, 403},
        {{{"Host", "127.0.0.1"}}, 403},
        {{{"Host", "127.0.0.1:43210"}}, 403},
        {{{"Host", "LOCALHOST:4321"}}, 403},
        {{{"Host", " 127.0.0.1:4321"}}, 403},
        {{}, 403},
    };
    for (const auto& c : cases) {
        // Built directly because request() would add a valid Host of its own.
        EditRequest r{"GET", "/overlay", c.headers, ""};
        const auto response = service.handle(r);
        EXPECT_EQ(response.status, c.status) << (c.headers.empty() ? "no Host" : c.headers[0].second);
        if (c.status == 403) {
            EXPECT_EQ(response.body, "forbidden");
            EXPECT_EQ(response.contentType, "text/plain; charset=utf-8");
        }
    }
    // The host check comes before everything else, notes included.
    EditRequest foreignNote{"POST", "/edit", {{"Host", "evil.example"}}, validNote().dump()};
    // The plain-text body shows which check refused the note: a refusal by the note checks would
    // be a JSON status instead.
    EXPECT_EQ(service.handle(foreignNote).body, "forbidden");
    EXPECT_EQ(desktop.eventCount(), 0u);
}

TEST_F(EditServiceTest, AnswersNotFoundForEveryOtherRoute) {
    // Method and target are compared as they were sent. /%6Fverlay would decode to /overlay, and
    // the absolute form names the same page, yet both are not found. The valid note in the body
    // shows that PUT and DELETE on /edit do not deliver it.
    const std::pair<std::string, std::string> routes[] = {
        {"GET", "/"},         {"GET", "/edit"},          {"POST", "/overlay"}, {"GET", "/overlay/"},
        {"PUT", "/edit"},     {"HEAD", "/overlay"},      {"GET", "/Overlay"},  {"GET", "/%6Fverlay"},
        {"DELETE", "/edit"},  {"GET", "http://127.0.0.1:4321/overlay"},
    };
    for (const auto& [method, target] : routes) {
        const auto response = service.handle(request(method, target, validNote().dump()));
        EXPECT_EQ(response.status, 404) << method << " " << target;
        EXPECT_EQ(response.body, "not found");
    }
    EXPECT_EQ(desktop.eventCount(), 0u);
}

TEST_F(EditServiceTest, OverlayPicksLanguageAndPanelIdentityFromTheQuery) {
    const std::string digits64(64, 'f');
    struct Case {
        std::string target, sid;
        bool english;
    };
    // An identity is taken over only if it consists of 1 to 64 hex digits in either case; 65
    // digits, a g or a percent sign leave it empty. It need not belong to an open panel, since
    // that is checked when a note arrives. Only the exact value en selects English, and when lang
    // is repeated the first one counts.
    const Case cases[] = {
        {"/overlay?s=aB3dE9f0C1&lang=en", "aB3dE9f0C1", true},
        {"/overlay?lang=en&s=" + digits64, digits64, true},
        {"/overlay?s=" + digits64 + "0", "", false},
        {"/overlay?s=abcg", "", false},
        {"/overlay?s=ab%20", "", false},
        {"/overlay?s=", "", false},
        {"/overlay?s", "", false},
        {"/overlay?lang=EN&s=12", "12", false},
        {"/overlay?lang=en&lang=tr", "", true},
        {"/overlay?xlang=en", "", false},
        {"/overlay", "", false},
        {"/overlay?", "", false},
    };
    for (const auto& c : cases) {
        const auto response = service.handle(request("GET", c.target));
        ASSERT_EQ(response.status, 200) << c.target;
        EXPECT_EQ(response.contentType, "text/html; charset=utf-8");
        const auto& page = response.body;
        // The identity ends up inside a JavaScript string, so a refused value shows as an empty
        // string and the page is still served with 200.
        EXPECT_NE(page.find("const SID = \"" + c.sid + "\";"), std::string::npos) << c.target;
        EXPECT_NE(page.find("const TOKEN = \"" + kToken + "\";"), std::string::npos);
        EXPECT_NE(page.find(c.english ? "<h1>Lumra — Edit</h1>" : "<h1>Lumra — Düzelt</h1>"), std::string::npos)
            << c.target;
        EXPECT_EQ(page.find("__LUMRA_"), std::string::npos);
        EXPECT_EQ(page.find("__T_"), std::string::npos);
    }
}

TEST_F(EditServiceTest, OverlayCarriesTheWholeTextTableOfItsLanguage) {
    const auto page = service.handle(request("GET", "/overlay?lang=en")).body;
    std::smatch match;
    // The dot does not match a line break, so the table has to stand on one line of the page.
    // Parsing it below also requires it to be valid JSON.
    ASSERT_TRUE(std::regex_search(page, match, std::regex("const T = (\\{.*\\});")));
    const auto texts = Json::parse(match[1].str());
    EXPECT_EQ(texts.at("stop"), "⏹ Stop marking");
    EXPECT_EQ(texts.at("markPh"), "What should happen to this element?");
    EXPECT_EQ(texts.at("res").at("busy_server"), "An earlier note is still going through — try again in a few seconds.");
    EXPECT_NE(page.find(R"(placeholder="General note (optional): what should change?")"), std::string::npos);
    EXPECT_NE(page.find(R"(<button id="send" type="button">Fix / improve</button>)"), std::string::npos);

    const auto turkish = service.handle(request("GET", "/overlay")).body;
    EXPECT_NE(turkish.find("Lumra'in bu bilgisayardaki kurulumu tamamlanmamış"), std::string::npos);
    EXPECT_NE(turkish.find(">🖍 İşaretlemeyi başlat</button>"), std::string::npos);
}

TEST_F(EditServiceTest, RefusesNotesThatFailACheckInTheirOrder) {
    const std::string big(70000, 'x');
    struct Case {
        std::string what;
        std::vector<std::pair<std::string, std::string>> extraHeaders;
        std::string body;
        int status;
        std::string word;
    };
    const auto body = [&](Json changes) {
        Json b = validNote();
        // In a merge patch a null value removes the member, so {"token", nullptr} yields a note
        // without a token, not one whose token is null.
        b.merge_patch(changes);
        return b.dump();
    };
    // A body that cannot be read as a JSON object counts as having no valid token and gets 403.
    // The 70,000-character note exceeds 65,536 bytes and ends the same way. The blank note
    // includes a no-break and an ideographic space, so trimming must go beyond ASCII. An empty
    // note from an unknown panel is answered 400, not 409, which fixes the order of those two
    // checks.
    const Case cases[] = {
        {"origin by loopback name", {{"Origin", "http://localhost:4321"}}, body({}), 403, "forbidden"},
        {"foreign origin", {{"Origin", "https://evil.example"}}, body({}), 403, "forbidden"},
        {"opaque origin", {{"Origin", "null"}}, body({}), 403, "forbidden"},
        {"wrong token", {}, body({{"token", std::string(48, '0')}}), 403, "forbidden"},
        {"token in other case", {}, body({{"token", "0123456789ABCDEF0123456789abcdef0123456789abcdef"}}), 403,
         "forbidden"},
        {"token prefix", {}, body({{"token", kToken.substr(0, 47)}}), 403, "forbidden"},
        {"token not a string", {}, body({{"token", 1}}), 403, "forbidden"},
        {"no token", {}, body({{"token", nullptr}}), 403, "forbidden"},
        {"not JSON", {}, "{token:", 403, "forbidden"},
        {"JSON array", {}, "[\"" + kToken + "\"]", 403, "forbidden"},
        {"not UTF-8", {}, "{\"token\":\"" + kToken + "\",\"note\":\"\xff\xfe\",\"sid\":\"" + kSid + "\"}", 403,
         "forbidden"},
        {"empty body", {}, "", 403, "forbidden"},
        {"object cut at 64 KiB", {}, body({{"note", big}}), 403, "forbidden"},
        {"only spaces", {}, body({{"note", " \t\n\u00a0\u3000 "}}), 400, "empty"},
        {"no note", {}, body({{"note", nullptr}}), 400, "empty"},
        {"note not a string", {}, body({{"note", 42}}), 400, "empty"},
        {"empty note from an unknown panel", {}, body({{"note", ""}, {"sid", "ab"}}), 400, "empty"},
        {"unknown panel", {}, body({{"sid", "ab"}}), 409, "stale_panel"},
        {"panel identity in other case", {}, body({{"sid", std::string(48, 'C')}}), 409, "stale_panel"},
        {"no panel", {}, body({{"sid", nullptr}}), 409, "stale_panel"},
    };
    for (const auto& c : cases) {
        auto r = request("POST", "/edit", c.body);
        r.headers.insert(r.headers.end(), c.extraHeaders.begin(), c.extraHeaders.end());
        const auto response = service.handle(r);
        EXPECT_EQ(response.status, c.status) << c.what;
        EXPECT_EQ(response.contentType, "application/json; charset=utf-8") << c.what;
        EXPECT_EQ(response.body, Json({{"status", c.word}}).dump()) << c.what;
    }
    EXPECT_EQ(desktop.eventCount(), 0u);
}

TEST_F(EditServiceTest, NoteReachesTheDesktopAndItsAnswerReachesTheBrowser) {
    auto r = note(validNote("  make the button red \n"));
    r.headers.emplace_back("Origin", "http://127.0.0.1:4321");
    auto answer = std::async(std::launch::async, [&] { return service.handle(r); });
    const auto event = desktop.waitForEvents(1).at(0);
    // Comparing the whole object shows that the token and the panel identity are not passed on.
    // The panel has been replaced by its project path, the note is trimmed, and the id is the
    // first one the counting source gives, 48 characters long.
    EXPECT_EQ(event, Json({{"id", std::string(47, '0') + "1"},
                           {"note", "make the button red"},
                           {"project", "/home/u/LumraProjects/app"}}));
    EXPECT_TRUE(pending.answer(event.at("id"), "accepted"));
    const auto response = answer.get();
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, R"({"status":"accepted"})");
    EXPECT_FALSE(pending.answer(event.at("id"), "busy")) << "a note is answered once";
}

TEST_F(EditServiceTest, DesktopAnswersBecomeTheirHttpCodes) {
    const std::pair<std::string, int> words[] = {
        {"accepted", 200},  {"needs_confirm", 202}, {"duplicate", 200}, {"busy", 409},  {"wrong_project", 409},
        {"no_auth", 409},   {"no_claude", 409},     {"no_node", 409},   {"aup_blocked", 422}, {"empty", 400},
    };
    for (const auto& [word, code] : words) {
        // Each note is answered before the next is sent, so the ten words never run into the limit
        // of four in flight.
        auto [answer, event] = pendingNote(validNote());
        pending.answer(event.at("id"), word);
        const auto response = answer.get();
        EXPECT_EQ(response.status, code) << word;
        EXPECT_EQ(statusOf(response), word);
    }
    // A word outside the table, including a known one in other case, becomes 500, and the browser
    // sees "unknown" instead of the word itself.
    for (const std::string word : {"started", "", "ACCEPTED"}) {
        auto [answer, event] = pendingNote(validNote());
        pending.answer(event.at("id"), word);
        const auto response = answer.get();
        EXPECT_EQ(response.status, 500) << word;
        EXPECT_EQ(statusOf(response), "unknown");
    }
}

TEST_F(EditServiceTest, LongNotesAreCutToTheirFirst4000Characters) {
    std::string text;
    // Even positions take one byte and odd ones two, so 5000 characters are 7500 bytes. A cut
    // counted in bytes would stop after 4000 of them, which is only 2667 characters.
    for (int i = 0; i < 5000; ++i) text += i % 2 ? "ğ" : "a";
    auto [answer, event] = pendingNote(validNote(text));
    pending.answer(event.at("id"), "accepted");
    answer.get();
    const auto delivered = event.at("note").get<std::string>();
    EXPECT_EQ(delivered, text.substr(0, 2000 * 3));  // 2000 one-byte and 2000 two-byte characters
}

TEST_F(EditServiceTest, NoAnswerWithin25SecondsIsATimeoutAndALateAnswerIsIgnored) {
    auto [answer, event] = pendingNote(validNote());
    clock.advance(24s);
    // The clock stands still at 24 seconds; the 50 ms are real time in which a wrongly released
    // note could show up.
    EXPECT_EQ(answer.wait_for(50ms), std::future_status::timeout) << "still waiting before the deadline";
    // This reaches exactly 25 seconds, so the deadline itself already counts as too late.
    clock.advance(1s);
    const auto response = answer.get();
    EXPECT_EQ(response.status, 504);
    EXPECT_EQ(statusOf(response), "timeout");

    clock.advance(5s);
    EXPECT_FALSE(pending.answer(event.at("id"), "accepted"));
}

TEST_F(EditServiceTest, AnswerJustBeforeTheDeadlineCounts) {
    auto [answer, event] = pendingNote(validNote());
    clock.advance(24s + 900ms);
    EXPECT_TRUE(pending.answer(event.at("id"), "needs_confirm"));
    EXPECT_EQ(answer.get().status, 202);
}

TEST_F(EditServiceTest, AFifthNoteInFlightIsTurnedAway) {
    std::vector<std::future<EditResponse>> waiting;
    std::vector<Json> events;
    for (int i = 0; i < 4; ++i) {
        auto [answer, event] = pendingNote(validNote("note " + std::to_string(i)));
        waiting.push_back(std::move(answer));
        events.push_back(event);
    }
    // This runs on the test's own thread because a refusal returns at once. If the note were
    // taken, the call would block here, as nothing moves the clock.
    const auto refused = service.handle(note(validNote("fifth")));
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(statusOf(refused), "busy_server");
    // Even a request that would be refused anyway counts against the cap.
    EXPECT_EQ(service.handle(note(Json::object())).status, 429);
    EXPECT_EQ(desktop.eventCount(), 4u);

    pending.answer(events[0].at("id"), "accepted");
    // get() waits until the first call has returned and its place is free. Without it the next
    // note could still be refused, and pendingNote() would wait for an event that does not come.
    EXPECT_EQ(waiting[0].get().status, 200);
    auto [again, event] = pendingNote(validNote("fifth, later"));
    EXPECT_EQ(event.at("note"), "fifth, later");
    // The remaining notes must be answered too: destroying a future from std::async waits for its
    // thread, which would otherwise stay blocked in handle().
    for (std::size_t i = 1; i < 4; ++i) pending.answer(events[i].at("id"), "busy");
    pending.answer(event.at("id"), "duplicate");
    EXPECT_EQ(again.get().status, 200);
}

TEST_F(EditServiceTest, NoteThatCannotReachTheDesktopIsNoDesktop) {
    desktop.reachable = false;
    const auto response = service.handle(note(validNote()));
    EXPECT_EQ(response.status, 503);
    EXPECT_EQ(statusOf(response), "no_desktop");
    // This is the id the counting source gave the failed note, so a false result means its entry
    // was removed again.
    EXPECT_FALSE(pending.answer(std::string(47, '0') + "1", "accepted")) << "nothing stays pending";
}

TEST_F(EditServiceTest, NoteWithoutARandomIdIsUnknown) {
    ids.failing = true;
    // The id is needed before delivery, so a failing source ends the request without an event.
    const auto response = service.handle(note(validNote()));
    EXPECT_EQ(response.status, 500);
    EXPECT_EQ(statusOf(response), "unknown");
    EXPECT_EQ(desktop.eventCount(), 0u);
}

TEST_F(EditServiceTest, ClosingAnswersWaitingNotesAtOnce) {
    auto [answer, event] = pendingNote(validNote());
    pending.closeAll();
    const auto response = answer.get();
    EXPECT_EQ(response.status, 503);
    EXPECT_EQ(statusOf(response), "no_desktop");
    // Closing is final: a note sent later is refused with 500, unlike the 503 given to those that
    // were waiting.
    EXPECT_EQ(service.handle(note(validNote())).status, 500) << "no note is taken afterwards";
}

TEST(PanelRegistryTest, KeepsTheNewest16Panels) {
    PanelRegistry panels;
    // One more than the registry holds: adding sid17 pushes out sid1, the oldest, and sid2 becomes
    // the oldest one kept.
    for (int i = 1; i <= 17; ++i) panels.add("sid" + std::to_string(i), "/p/" + std::to_string(i));
    EXPECT_EQ(panels.projectOf("sid1"), std::nullopt);
    EXPECT_EQ(panels.projectOf("sid2"), "/p/2");
    EXPECT_EQ(panels.projectOf("sid17"), "/p/17");
}

}  // namespace
}  // namespace lumra::host
