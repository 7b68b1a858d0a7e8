#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/captured_diagnostics.h"
#include "app/workspace/product_removal.h"
#include "cloud_fixture.h"
#include "support/temp_home.h"

namespace lumra::test {
namespace {

using app::TeardownQueueState;
using fakes::StandInOutcome;

// Both requests use this path: GET asks for the preview, POST deletes.
constexpr const char* kDelete = "/api/backend/delete";

// One question as the dialog would show it.
struct Question {
    std::string message;  // the key's last part: "removeConfirm", ...
    std::string confirm;
    std::string name;

    // Lets whole lists of questions be compared, wording keys and name together.
    bool operator==(const Question&) const = default;
};

// Lets a failed comparison print the questions in readable form.
std::ostream& operator<<(std::ostream& out, const Question& q) {
    return out << "{" << q.message << ", " << q.confirm << ", " << q.name << "}";
}

// Answers the questions in turn from a script; a question past its end is
// answered "no".
class ScriptedUser {
public:
    explicit ScriptedUser(std::vector<bool> answers) : answers_(std::move(answers)) {}

    // The returned function refers to this object, which must therefore outlive the removal.
    app::RemovalConfirmer confirmer() {
        return [this](std::string_view message, std::string_view confirm, std::string_view name) {
            const std::string prefix = "build.projects.";
            // Checked before the prefix is cut off, so a key from another group shows up as a
            // failure.
            EXPECT_TRUE(message.starts_with(prefix) && confirm.starts_with(prefix)) << message << " " << confirm;
            asked.push_back({std::string(message.substr(prefix.size())), std::string(confirm.substr(prefix.size())),
                             std::string(name)});
            // The question is already recorded here, so the second one has size 2 and reads answer
            // 1. With a single scripted answer, 2 <= 1 fails and it is answered "no".
            return asked.size() <= answers_.size() && answers_[asked.size() - 1];
        };
    }

    std::vector<Question> asked;

private:
    std::vector<bool> answers_;
};

// The name is the idea of product() with its white space collapsed, so each expected question also
// checks the name.
Question q(const char* message, const char* confirm) { return {message, confirm, "Kafe menü sitesi"}; }

app::ProjectRecord product(const std::string& id, bool hasBackend) {
    app::ProjectRecord record;
    record.id = id;
    // Untidy on purpose: tabs, line breaks and outer spaces must not reach the dialog.
    record.idea = "  Kafe \t menü\n  sitesi ";
    record.projectDir = "/home/a/LumraProjects/kafe-menu-sitesi-ab12";
    record.hasBackend = hasBackend;
    return record;
}

// The stores a removal works on, in a fresh database: the product "p-1"
// listed after "other", and "old" already waiting in the teardown queue.
struct RemovalWorld {
    // Members are built in the order they are declared, whatever this list says: the database has
    // to come before the stores that take it, and the context after them all.
    RemovalWorld(const std::filesystem::path& file, app::CloudService service, const app::HttpClient& http,
                 bool hasBackend)
        : cloud(std::move(service)), db(file), registry(db), session(db), queue(db),
          context{registry, session, queue, cloud, http} {
        // "p-1" is added first but listed second, which is why the tests remove projects[1].
        EXPECT_TRUE(registry.add(product("p-1", hasBackend)));
        EXPECT_TRUE(registry.add(product("other", true)));
        // An entry that was there before shows that a removal keeps what already waits.
        EXPECT_TRUE(queue.queue("old"));
    }

    std::vector<std::string> listed() const {
        std::vector<std::string> ids;
        for (const auto& record : registry.get().projects) ids.push_back(record.id);
        return ids;
    }

    app::CloudService cloud;
    app::KeyValueStore db;
    app::ProjectRegistry registry;
    app::SessionStore session;
    app::TeardownQueue queue;
    app::RemovalContext context;
};

class ProductRemovalTest : public CloudFixture {
protected:
    // Each world gets a database file of its own, w0.db, w1.db and so on, so no case sees the
    // list, token or queue of another.
    std::unique_ptr<RemovalWorld> world(bool hasBackend = true) {
        return std::make_unique<RemovalWorld>(home.path() / ("w" + std::to_string(worlds++) + ".db"), cloud(), http,
                                              hasBackend);
    }

    std::vector<fakes::RecordedRequest> requestsSince(std::size_t first) const {
        const auto all = standIn.requests();
        return {all.begin() + static_cast<std::ptrdiff_t>(first), all.end()};
    }

    TempHome home;
    CapturedDiagnostics diagnostics;
    int worlds = 0;
};

// Each row gives the sign-in state, the service's answers and the user's, then the questions and
// the ending to expect. Nearly every branch comes twice, once confirmed and once cancelled, and a
// cancelled one must leave list and queue as they were.
TEST_F(ProductRemovalTest, EachBranchAsksItsQuestionsAndActsOnlyOnConfirmation) {
    const auto json = [](int status, nlohmann::json body) { return StandInOutcome::json(status, std::move(body)); };
    const auto preview = [&](bool hostingOpen, bool backend, bool deployed) {
        return json(200, {{"hostingOpen", hostingOpen}, {"backend", backend}, {"deployed", deployed}});
    };
    // The four answers to a delete lead to different ends: success removes, 409 asks about
    // hosting, 401 asks about signing in, and 503 asks whether to remove anyway.
    const StandInOutcome deleted = json(200, {{"ok", true}});
    const StandInOutcome hosted = json(409, {{"error", "hosting_active"}});
    const StandInOutcome refusedToken = json(401, {{"error", "unauthorized"}});
    const StandInOutcome broken = json(503, {{"error", "down"}});

    // What is left afterwards: all as before, the product off the list, or off the list and
    // waiting for teardown.
    enum class Ends { Unchanged, Removed, RemovedAndQueued };
    struct Case {
        const char* name;
        bool signedIn;
        bool hasBackend;
        std::optional<StandInOutcome> previewAnswer;  // none: signed out, nothing is asked
        std::optional<StandInOutcome> deleteAnswer;   // none: no delete is sent
        // Used up in order, one for each expected question.
        std::vector<bool> answers;
        std::vector<Question> expectedQuestions;
        Ends expected;
    };
    const Question signinRequired = q("removeSigninRequired", "removeKeepListOk");
    const Question hostingActive = q("removeHostingActive", "removeKeepListOk");
    const Question confirmDelete = q("removeConfirm", "removeConfirmOk");
    const Question anyway = q("removeAnyway", "removeAnywayOk");
    const std::vector<Case> cases{
        {"signed out, backend: queued for the next sign-in", false, true, {}, {}, {true}, {signinRequired},
         Ends::RemovedAndQueued},
        {"signed out, backend, cancelled", false, true, {}, {}, {false}, {signinRequired}, Ends::Unchanged},
        {"signed out, no backend", false, false, {}, {}, {true}, {q("removeConfirmDraftLocal", "removeKeepListOk")},
         Ends::Removed},
        {"signed out, no backend, cancelled", false, false, {}, {}, {false},
         {q("removeConfirmDraftLocal", "removeKeepListOk")}, Ends::Unchanged},
        {"hosting open: list only, nothing queued", true, true, preview(true, true, true), {}, {true}, {hostingActive},
         Ends::Removed},
        {"hosting open, cancelled", true, true, preview(true, false, false), {}, {false}, {hostingActive},
         Ends::Unchanged},
        {"backend", true, true, preview(false, true, false), deleted, {true}, {confirmDelete}, Ends::Removed},
        {"deployed without backend", true, false, preview(false, false, true), deleted, {true}, {confirmDelete},
         Ends::Removed},
        {"nothing in the cloud", true, false, preview(false, false, false), deleted, {true},
         {q("removeConfirmDraft", "removeConfirmOk")}, Ends::Removed},
        {"no preview", true, true, json(500, {{"error", "boom"}}), deleted, {true},
         {q("removeConfirmUnknown", "removeConfirmOk")}, Ends::Removed},
        {"a preview that is not an object", true, true, StandInOutcome::text(200, "<html></html>"), deleted, {true},
         {q("removeConfirmUnknown", "removeConfirmOk")}, Ends::Removed},
        {"delete cancelled", true, true, preview(false, true, false), {}, {false}, {confirmDelete}, Ends::Unchanged},
        {"delete meets hosting: list only", true, true, preview(false, true, true), hosted, {true, true},
         {confirmDelete, hostingActive}, Ends::Removed},
        {"delete meets hosting, cancelled", true, true, preview(false, true, true), hosted, {true, false},
         {confirmDelete, hostingActive}, Ends::Unchanged},
        {"delete refuses the token: queued", true, true, preview(false, true, false), refusedToken, {true, true},
         {confirmDelete, signinRequired}, Ends::RemovedAndQueued},
        {"delete refuses the token, cancelled", true, true, preview(false, true, false), refusedToken, {true, false},
         {confirmDelete, signinRequired}, Ends::Unchanged},
        {"delete fails: removed anyway and queued", true, true, preview(false, true, false), broken, {true, true},
         {confirmDelete, anyway}, Ends::RemovedAndQueued},
        {"delete fails, cancelled", true, true, preview(false, true, false), broken, {true, false},
         {confirmDelete, anyway}, Ends::Unchanged},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case, as a removal changes the list and the queue for good.
        auto w = world(c.hasBackend);
        if (c.signedIn) {
            // Without this call the world is signed out, and the removal must not send a request.
            ASSERT_TRUE(w->session.setLumraToken("tok-7"));
        }
        if (c.previewAnswer) standIn.answer("GET", kDelete, *c.previewAnswer);
        if (c.deleteAnswer) standIn.answer("POST", kDelete, *c.deleteAnswer);
        // A copy taken before the removal, to compare with if nothing may change.
        const auto registryBefore = w->registry.get();
        const auto sent = standIn.requests().size();
        ScriptedUser user(c.answers);

        // The confirmer is used up within this call, while `user` stays alive for the checks
        // below.
        const bool removed = app::removeProduct(w->registry.get().projects[1], w->context, user.confirmer());

        EXPECT_EQ(user.asked, c.expectedQuestions);
        // The result tells whether the product left the list; a queued teardown still counts as
        // removed.
        EXPECT_EQ(removed, c.expected != Ends::Unchanged);
        if (c.expected == Ends::Unchanged) {
            EXPECT_EQ(w->registry.get(), registryBefore);
        } else {
            EXPECT_EQ(w->listed(), std::vector<std::string>{"other"});
        }
        // "p-1" joins behind "old", and in the other endings "old" waits alone. The second list
        // stays empty.
        const TeardownQueueState queued =
            c.expected == Ends::RemovedAndQueued ? TeardownQueueState{{"old", "p-1"}, {}} : TeardownQueueState{{"old"}, {}};
        EXPECT_EQ(w->queue.get(), queued);

        const auto requests = requestsSince(sent);
        // Guards the indexes below. Each row with a delete answer also has a preview answer, so
        // the delete is request 1. A request that the row does not expect makes the count wrong
        // and ends the test here.
        ASSERT_EQ(requests.size(), (c.previewAnswer ? 1u : 0u) + (c.deleteAnswer ? 1u : 0u));
        if (c.previewAnswer) {
            EXPECT_EQ(requests[0].method, "GET");
            EXPECT_EQ(requests[0].queryValue("clientId"), "p-1");
            // The token saved at sign-in travels in this header.
            EXPECT_EQ(requests[0].header("x-api-key"), "tok-7");
        }
        if (c.deleteAnswer) {
            EXPECT_EQ(requests[1].method, "POST");
            EXPECT_EQ(nlohmann::json::parse(requests[1].body), (nlohmann::json{{"clientId", "p-1"}}));
        }
    }
}

// The session changes between preview and delete. The preview had a token, but after the first
// "yes" there is none, so the removal must look at the session again before it deletes.
TEST_F(ProductRemovalTest, ASignOutWhileTheQuestionIsOpenQueuesTheBackend) {
    auto w = world();
    ASSERT_TRUE(w->session.setLumraToken("tok"));
    standIn.answer("GET", kDelete, StandInOutcome::json(200, {{"backend", true}}));
    ScriptedUser user({true, true});
    auto answer = user.confirmer();

    const bool removed = app::removeProduct(
        w->registry.get().projects[1], w->context,
        [&](std::string_view message, std::string_view confirm, std::string_view name) {
            // Runs for both questions; the second time there is no token left to clear.
            EXPECT_TRUE(w->session.setLumraToken(std::nullopt));
            return answer(message, confirm, name);
        });

    EXPECT_TRUE(removed);
    // The first question comes from the preview with its backend, the second from the lost
    // sign-in.
    EXPECT_EQ(user.asked, (std::vector<Question>{q("removeConfirm", "removeConfirmOk"),
                                                 q("removeSigninRequired", "removeKeepListOk")}));
    EXPECT_EQ(w->queue.get(), (TeardownQueueState{{"old", "p-1"}, {}}));
    // With no token left, no delete may go out; the queue keeps the work instead.
    for (const auto& request : standIn.requests()) EXPECT_NE(request.method, "POST");
}

// The question itself throws, as when its window is gone. The error must not leave
// removeProduct(), and the product stays listed.
TEST_F(ProductRemovalTest, AFailingQuestionChangesNothingAndIsOnlyLogged) {
    // Signed out and without a backend, the removal comes to its question without any request.
    auto w = world(false);
    const auto before = w->registry.get();

    const bool removed = app::removeProduct(before.projects[1], w->context,
                                            [](std::string_view, std::string_view, std::string_view) -> bool {
                                                throw std::runtime_error("the window is gone");
                                            });

    EXPECT_FALSE(removed);
    EXPECT_EQ(w->registry.get(), before);
    // One log line with the product's id and the text of the exception, and nothing else.
    EXPECT_EQ(diagnostics.lines(),
              std::vector<std::string>{"[lumra] removeProduct: p-1: the removal stopped: the window is gone"});
}

// The name in the questions is a shortened idea. White space is collapsed first and the length is
// cut afterwards.
TEST(RemovalName, CollapsesWhiteSpaceAndKeepsSixtyCharacters) {
    // "ç" takes two bytes in UTF-8, so these sixty characters are 120 bytes, and a limit counted
    // in bytes would fail.
    const std::string sixtyC = [] {
        std::string s;
        for (int i = 0; i < 60; ++i) s += "ç";
        return s;
    }();
    // In the third case 58 letters, one space and "b" make 60, so "c" is cut; a cut made before
    // collapsing would have kept only spaces after the letters. The last case holds a no-break
    // space and an em space, which count as white space too and leave an empty name.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"  Kafe \t menü\n  sitesi ", "Kafe menü sitesi"},
        {sixtyC + "ğğğ", sixtyC},
        {std::string(58, 'a') + "   bc", std::string(58, 'a') + " b"},
        {"\u00a0\u2003", ""},
    };
    for (const auto& [idea, expected] : cases) EXPECT_EQ(app::removalName(idea), expected) << idea;
}

}  // namespace
}  // namespace lumra::test
