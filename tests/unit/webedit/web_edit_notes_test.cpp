// The desktop's decisions about notes from the browser's edit panel and the
// way the product is opened there, with every port a fake and the clock
// moved by hand.

#include "app/product/webedit/web_edit_notes.h"

#include <gtest/gtest.h>

#include <mutex>

#include "support/manual_clock.h"

namespace lumra::test {
namespace {

using app::ChangeOutcome;
using app::PipelineState;
using app::PreviewStatus;
using app::WebEditLine;
using namespace std::chrono_literals;

// The folder of the open product. Folders are compared as plain text: the case "another product"
// sends this same path with a slash at the end and expects "wrong_project".
constexpr const char* kFolder = "/home/u/LumraProjects/kafe";

// Each port is a lambda that records its call in a member or answers from one, so a test sets the
// answer first, sends a note and then reads the record.
class WebEditNotesTest : public ::testing::Test {
protected:
    // Puts the pipeline in the state where a note may start: a finished product is open and no job
    // runs. The notes object already exists by now, so it has to read the pipeline when a note
    // arrives.
    WebEditNotesTest() {
        pipeline.update([](PipelineState& state) {
            state.status = app::PipelineStatus::Done;
            state.projectDir = kFolder;
        });
    }

    // The lambdas capture `this` and read `preflight`, `outcome` and `browserFails` when called,
    // so a test may change these after the ports are handed over. Table tests call this again for
    // a fresh decider that writes to the same records.
    app::WebEditPorts ports() {
        return {
            .pipeline = pipeline,
            .changePreflightRunning = [this] { return preflight; },
            .acknowledge =
                [this](const std::string& id, app::WebEditStatus status) {
                    std::lock_guard lock(mutex);
                    acks.push_back(id + " " + std::string(enumName(status)));
                },
            .isAddressChange = [](const std::string& request) { return request.find("adres") != std::string::npos; },
            .startChange =
                [this](const std::string& request) {
                    std::lock_guard lock(mutex);
                    // The request is recorded whatever the outcome, so `started` lists the calls
                    // to this port and not the changes that really began.
                    started.push_back(request);
                    return outcome;
                },
            .liveHost = [] { return std::string("kafe.lumra.app"); },
            .startPreview = [this] { ++previewStarts; },
            .openInBrowser = [this](const std::string& url) -> Status {
                // Recorded before the failure is decided, so a browser that fails to open still
                // leaves its address in `opened`.
                opened.push_back(url);
                if (browserFails) return fail("xdg-open: not found");
                return success();
            },
            .clock = clock,
        };
    }

    // One note, by default for the open product.
    std::optional<app::AddressQuestion> send(const std::string& text, const std::string& id = "n1",
                                             const std::string& project = kFolder) {
        // Gives a question only for an address change that waits for the user; a note decided at
        // once gives nothing.
        return notes.receive({id, text, project});
    }

    // Empties the record as it reads it, so each check sees only the acknowledgements since the
    // one before.
    std::vector<std::string> takeAcks() {
        std::lock_guard lock(mutex);
        return std::exchange(acks, {});
    }

    // Sets status, address and editor in one update, so that no watcher sees a running preview
    // without its address.
    void preview(PreviewStatus status, std::optional<std::string> url = std::nullopt, bool editor = true) {
        pipeline.update([&](PipelineState& state) {
            state.previewStatus = status;
            state.previewUrl = url;
            state.previewHasEditor = editor;
        });
    }

    // Reads the store of the fixture's own `notes`; the deciders that the table tests build have
    // stores of their own.
    app::WebEditState shown() const { return notes.store().get(); }

    app::PipelineStore pipeline;
    ManualClock clock;
    std::mutex mutex;
    bool preflight = false;
    ChangeOutcome outcome = ChangeOutcome::Started;
    std::vector<std::string> acks;
    std::vector<std::string> started;
    int previewStarts = 0;
    std::vector<std::string> opened;
    bool browserFails = false;
    // Declared last because ports() refers to the members above, which must exist first and go
    // later. Mutable so that the const shown() can reach the store.
    mutable app::WebEditNotes notes{ports()};
};

// Runs the checks one by one through a table: blank text, wrong product, running job, then the
// start. Cases that break two rules at once fix which rule wins.
TEST_F(WebEditNotesTest, EachNoteIsDecidedInOrderAndAcknowledgedOnce) {
    struct Case {
        const char* name;
        std::string note;
        std::string project;
        std::function<void(PipelineState&)> setUp;
        bool preflight;
        ChangeOutcome outcome;
        const char* status;
        // The line expected on the desktop. Without one, `runs` decides: a note that reached the
        // start has cleared the older line, any other has left it alone.
        std::optional<WebEditLine> line;
        // True when the start port is called, also where it then refuses, as with NoAuth or
        // Invalid.
        bool runs;
    };
    const auto none = [](PipelineState&) {};
    const auto building = [](PipelineState& s) { s.status = app::PipelineStatus::Building; };
    const std::vector<Case> cases = {
        // A blank note is empty even for another product or while a job runs.
        {"blank", " \n\t ", "/elsewhere", building, true, ChangeOutcome::Started, "empty", std::nullopt, false},
        {"no product open", "Başlığı büyüt", kFolder, [](PipelineState& s) { s.projectDir.reset(); }, false,
         ChangeOutcome::Started, "wrong_project", WebEditLine::WrongProject, false},
        {"no project in the note", "Başlığı büyüt", "", none, false, ChangeOutcome::Started, "wrong_project",
         WebEditLine::WrongProject, false},
        {"another product", "Başlığı büyüt", std::string(kFolder) + "/", none, false, ChangeOutcome::Started,
         "wrong_project", WebEditLine::WrongProject, false},
        // The wrong product wins over a running job: the note is never for this one.
        {"another product while busy", "Başlığı büyüt", "/other", building, true, ChangeOutcome::Started,
         "wrong_project", WebEditLine::WrongProject, false},
        {"a job runs", "Başlığı büyüt", kFolder, building, false, ChangeOutcome::Started, "busy", WebEditLine::Busy,
         false},
        {"another preflight runs", "Başlığı büyüt", kFolder, none, true, ChangeOutcome::Started, "busy",
         WebEditLine::Busy, false},
        {"started", "  Başlığı büyüt  ", kFolder, none, false, ChangeOutcome::Started, "accepted", std::nullopt, true},
        {"busy at the preflight", "Başlığı büyüt", kFolder, none, false, ChangeOutcome::Busy, "busy", std::nullopt,
         true},
        {"no auth", "Başlığı büyüt", kFolder, none, false, ChangeOutcome::NoAuth, "no_auth", std::nullopt, true},
        {"no claude", "Başlığı büyüt", kFolder, none, false, ChangeOutcome::NoClaude, "no_claude", std::nullopt, true},
        {"no node", "Başlığı büyüt", kFolder, none, false, ChangeOutcome::NoNode, "no_node", std::nullopt, true},
        {"blocked", "Başlığı büyüt", kFolder, none, false, ChangeOutcome::AupBlocked, "aup_blocked", std::nullopt,
         true},
        {"invalid", "Başlığı büyüt", kFolder, none, false, ChangeOutcome::Invalid, "empty", std::nullopt, true},
        {"preflight error", "Başlığı büyüt", kFolder, none, false, ChangeOutcome::Error, "unknown", std::nullopt,
         true},
        {"declined elsewhere", "Başlığı büyüt", kFolder, none, false, ChangeOutcome::Cancelled, "needs_confirm",
         std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets both fields back before the case's own change, since an earlier case may have left
        // a running job or no open product.
        pipeline.update([&](PipelineState& state) {
            state.status = app::PipelineStatus::Done;
            state.projectDir = kFolder;
            c.setUp(state);
        });
        preflight = c.preflight;
        outcome = c.outcome;
        started.clear();
        // A fresh decider for each case: nearly all cases send the same text, and one that
        // remembered the start would answer "duplicate".
        app::WebEditNotes decider(ports());
        // Plants an older line, so that a cleared line can be told from one never touched.
        decider.store().update([](app::WebEditState& state) { state.line = WebEditLine::NotStarted; });

        EXPECT_FALSE(decider.receive({"n1", c.note, c.project}));
        // Comparing the whole list also proves that there was no second acknowledgement.
        EXPECT_EQ(takeAcks(), std::vector<std::string>{std::string("n1 ") + c.status});
        // The port gets the trimmed text: "  Başlığı büyüt  " arrives without its outer spaces.
        EXPECT_EQ(started, c.runs ? std::vector<std::string>{"Başlığı büyüt"} : std::vector<std::string>{});
        // A note that gets as far as the start clears an older line.
        const auto line = c.line ? c.line : c.runs ? std::nullopt : std::optional(WebEditLine::NotStarted);
        // Blank note: no line and no run, so NotStarted stays. Started: no line but a run, so
        // nothing is left. A running job: Busy replaces the older line.
        EXPECT_EQ(decider.store().get().line, line);
    }
}

// n1 starts at time 0. n2 comes 1 ms before the window ends and is a duplicate; n3 comes exactly
// at its end and is accepted, so the end itself lies outside. It also shows that a refused
// duplicate does not begin a new window, or n3 would be refused too.
TEST_F(WebEditNotesTest, TheSameTextDoesNotRunAgainWithinTenMinutesOfItsStart) {
    send("Başlığı büyüt");
    clock.advance(app::kDuplicateNoteWindow - 1ms);
    // Another product opened meanwhile: the window is the screen's, not the product's.
    pipeline.update([](PipelineState& state) { state.projectDir = "/home/u/LumraProjects/menu"; });
    // The note names the newly opened product, or it would be turned down as "wrong_project"
    // before the window counts.
    send("Başlığı büyüt", "n2", "/home/u/LumraProjects/menu");
    clock.advance(1ms);
    send("Başlığı büyüt", "n3", "/home/u/LumraProjects/menu");
    EXPECT_EQ(takeAcks(), (std::vector<std::string>{"n1 accepted", "n2 duplicate", "n3 accepted"}));

    // Only a note that started is remembered.
    outcome = ChangeOutcome::NoClaude;
    // The clock stands still between n5 and n6, so only the failed start of n5 can explain why the
    // same text is accepted.
    send("Menüyü sadeleştir", "n5", "/home/u/LumraProjects/menu");
    outcome = ChangeOutcome::Started;
    send("Menüyü sadeleştir", "n6", "/home/u/LumraProjects/menu");
    EXPECT_EQ(takeAcks(), (std::vector<std::string>{"n5 no_claude", "n6 accepted"}));
}

// The texts contain "adres", which the fake port takes as the sign of an address change. Such a
// note comes back as a question with a ticket, and nothing starts until confirm() is called with
// it.
TEST_F(WebEditNotesTest, AnAddressChangeIsAcknowledgedAtOnceAndThenLeftToTheUser) {
    const auto declined = send("sitenin adresini değiştir", "n1");
    ASSERT_TRUE(declined);
    EXPECT_EQ(declined->host, "kafe.lumra.app");
    EXPECT_EQ(takeAcks(), std::vector<std::string>{"n1 needs_confirm"});
    EXPECT_TRUE(started.empty());
    // A "no" ends as Cancelled without reaching the start port, and it uses up the ticket just as
    // a "yes" does.
    EXPECT_EQ(notes.confirm(declined->ticket, false).value(), ChangeOutcome::Cancelled);
    EXPECT_FALSE(notes.confirm(declined->ticket, true).ok()) << "a ticket is answered once";
    EXPECT_TRUE(started.empty());

    // Applied anyway, it runs like any note; what did not start is told on
    // the desktop, since the panel has its answer already.
    for (const auto& [result, line] : std::vector<std::pair<ChangeOutcome, std::optional<WebEditLine>>>{
             {ChangeOutcome::Busy, WebEditLine::Busy},
             {ChangeOutcome::Error, WebEditLine::NotStarted},
             {ChangeOutcome::Invalid, WebEditLine::NotStarted},
             {ChangeOutcome::NoClaude, std::nullopt},
             {ChangeOutcome::Started, std::nullopt}}) {
        // Started has to stay last in this list: the text is the same in each turn, and after a
        // real start the next one would be a duplicate and bring no question.
        SCOPED_TRACE(enumName(result));
        const auto question = send("sitenin adresini değiştir", "n2");
        ASSERT_TRUE(question);
        // Set between the question and the answer, because the start port is asked only on
        // confirmation.
        outcome = result;
        EXPECT_EQ(notes.confirm(question->ticket, true).value(), result);
        // The store is kept from turn to turn, so the NotStarted left by Invalid must be gone once
        // NoClaude has been decided.
        EXPECT_EQ(shown().line, line);
        outcome = ChangeOutcome::Started;
    }
    // One call for each confirmed turn; the declined question at the top added none.
    EXPECT_EQ(started.size(), 5u);
    EXPECT_EQ(takeAcks(), std::vector<std::string>(5, "n2 needs_confirm"));
    // The one that started counts for the duplicate window.
    EXPECT_FALSE(send("sitenin adresini değiştir", "n3"));
    // The duplicate check comes before the address question, so the panel hears "duplicate" and
    // the user is not asked again.
    EXPECT_EQ(takeAcks(), std::vector<std::string>{"n3 duplicate"});
}

TEST_F(WebEditNotesTest, OnlyTheNewestQuestionsWaitAndANoteWithoutIdIsNeverAcknowledged) {
    std::vector<std::uint64_t> tickets;
    // Runs up to and including the limit, so one question more than may wait is asked, and the
    // first is pushed out.
    for (int i = 0; i <= int(app::kMaxAddressQuestions); ++i)
        tickets.push_back(send("yeni adres " + std::to_string(i), "")->ticket);
    // The oldest ticket has lost its place, the newest still waits, and a number that was never
    // handed out fails in the same way.
    EXPECT_FALSE(notes.confirm(tickets.front(), false).ok());
    EXPECT_TRUE(notes.confirm(tickets.back(), false).ok());
    EXPECT_FALSE(notes.confirm(987654, true).ok());

    // Three notes without an id: a blank one, one for another product and one that starts.
    send("   ", "");
    send("Başlığı büyüt", "", "/other");
    send("Başlığı büyüt", "");
    // Nothing has emptied the record since the test began, so this covers the address questions
    // above as well.
    EXPECT_TRUE(takeAcks().empty());
    EXPECT_EQ(started, std::vector<std::string>{"Başlığı büyüt"});
}

// A running preview opens at once; any other is started first, and the browser follows when the
// pipeline reports it running. Each case gives the state before the click and the updates after
// it.
TEST_F(WebEditNotesTest, TheProductOpensInTheBrowserOnceItsPreviewRuns) {
    constexpr const char* kUrl = "http://127.0.0.1:41234";
    // One pipeline update, as the arguments of preview().
    struct Step {
        PreviewStatus status;
        std::optional<std::string> url;
        bool editor = true;
    };
    struct Case {
        const char* name;
        Step before;
        bool browserFails;
        std::vector<Step> then;
        int previewStarts;
        std::vector<std::string> opened;
        std::optional<WebEditLine> line;
        // True while the opener still waits for the preview it started.
        bool pending;
    };
    const std::vector<Case> cases = {
        {"running", {PreviewStatus::Running, kUrl}, false, {}, 0, {kUrl}, std::nullopt, false},
        {"running without the editor", {PreviewStatus::Running, kUrl, false}, false, {}, 0, {kUrl},
         WebEditLine::NoEditor, false},
        {"no browser", {PreviewStatus::Running, kUrl}, true, {}, 0, {kUrl}, WebEditLine::OpenFailed, false},
        {"not yet started", {PreviewStatus::Idle}, false, {}, 1, {}, WebEditLine::Starting, true},
        {"started, then running", {PreviewStatus::Idle}, false,
         {{PreviewStatus::Installing}, {PreviewStatus::Running, kUrl}}, 1, {kUrl}, std::nullopt, false},
        {"started, then running without the editor", {PreviewStatus::Idle}, false,
         {{PreviewStatus::Starting}, {PreviewStatus::Running, kUrl, false}}, 1, {kUrl}, WebEditLine::NoEditor, false},
        {"started, then failed", {PreviewStatus::Error}, false, {{PreviewStatus::Starting}, {PreviewStatus::Error}}, 1,
         {}, WebEditLine::StartFailed, false},
        // Stopped before it ran: a later start by hand opens nothing.
        {"started, then stopped", {PreviewStatus::Idle}, false,
         {{PreviewStatus::Starting}, {PreviewStatus::Idle}, {PreviewStatus::Running, kUrl}}, 1, {}, std::nullopt,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Published before the opener exists, so an old Error belongs to the past: in "started,
        // then failed" the click still starts the preview, and only the later Error gives
        // StartFailed.
        preview(c.before.status, c.before.url, c.before.editor);
        app::WebEditNotes opener(ports());
        // An older line that a click must replace or clear.
        opener.store().update([](app::WebEditState& state) { state.line = WebEditLine::WrongProject; });
        // The cases share the fixture's records, so these start from nothing each time.
        previewStarts = 0;
        opened.clear();
        browserFails = c.browserFails;

        opener.openInBrowser();
        // The fake start only counts, so these updates alone move the preview on. In "started,
        // then stopped" the Idle after Starting ends the wait, and the Running that follows opens
        // nothing.
        for (const auto& step : c.then) preview(step.status, step.url, step.editor);
        EXPECT_EQ(previewStarts, c.previewStarts);
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(opener.store().get(), (app::WebEditState{c.line, c.pending}));
        // The pipeline outlives this opener, and "not yet started" ends with it still waiting, so
        // the watch must end before the next case publishes its states.
        opener.stopWatching();
    }
}

}  // namespace
}  // namespace lumra::test
