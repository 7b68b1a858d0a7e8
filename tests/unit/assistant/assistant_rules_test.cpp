// The help assistant's rules: which replies may be shown, which questions are
// suggested, and what the agent is told about the product.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/foundation/state_json.h"
#include "app/product/assistant/answer_check.h"
#include "app/product/assistant/assistant_context.h"
#include "app/product/assistant/help_prompt.h"

namespace lumra::app {
namespace {

// Repeats a whole unit, so the count is in characters even for a letter such as ş, which takes two
// bytes in UTF-8.
std::string repeated(const std::string& unit, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += unit;
    return text;
}

// Builds the reply through Json so that quotes and line breaks inside the answer are escaped;
// checkAnswer then gets a parsable object whatever text a test puts in.
std::string reply(const std::string& answer, const std::string& next = "none") {
    return Json{{"answer", answer}, {"next", next}}.dump();
}

TEST(AnswerCheckTest, AcceptsPlainAnswersAndReadsTheNextStep) {
    struct Case {
        std::string reply;
        std::string answer;
        AssistantStep next;
    };
    // Text around the object is ignored, and both fields are trimmed, so " publish " still means
    // Publish. A next step that is unknown, missing or not a string falls back to None instead of
    // refusing the answer.
    const std::vector<Case> cases = {
        {"Here is what I found: " + reply("  Your product is live.  ", " publish ") + " Good luck!",
         "Your product is live.", AssistantStep::Publish},
        {reply("Wait a minute, a change is being made.", "wait"), "Wait a minute, a change is being made.",
         AssistantStep::Wait},
        {reply("Write to Support.", "dance"), "Write to Support.", AssistantStep::None},
        {R"({"answer": "Nothing is needed."})", "Nothing is needed.", AssistantStep::None},
        {R"({"answer": "Fine.", "next": 3})", "Fine.", AssistantStep::None},
        // A line that merely contains a semicolon is plain language.
        {reply("Your page is live; people can open it now.", "none"), "Your page is live; people can open it now.",
         AssistantStep::None},
        // Exactly as long as allowed, counted in characters, not bytes.
        {reply(repeated("ş", kAnswerLimit)), repeated("ş", kAnswerLimit), AssistantStep::None},
    };
    for (const auto& c : cases) {
        const auto checked = checkAnswer(c.reply);
        // Stops here on a refusal, because the lines below dereference the result.
        ASSERT_TRUE(checked) << c.reply;
        EXPECT_EQ(checked->answer, c.answer);
        EXPECT_EQ(checked->next, c.next) << c.reply;
    }
}

TEST(AnswerCheckTest, RefusesWhatIsNotAPlainAnswerObject) {
    // The object is taken from the first { to the last }. In the two-object case that span is
    // {"a": 1} and {"answer": "two"}, which does not parse, so the second object is not picked
    // out.
    const std::vector<std::string> refused = {
        "I could not find anything.",                 // no object
        "[\"answer\"]",                               // no braces
        "} the wrong way round {",                    // last brace before the first
        "{\"answer\": \"unfinished\"",                // no closing brace
        "{not json}",                                 // unparsable
        "\"x\" {\"a\": 1} and {\"answer\": \"two\"}",  // two objects do not make one
        reply(""),                                    // empty answer
        reply("   "),                                 // blank answer
        R"({"next": "publish"})",                     // no answer
        reply(repeated("a", kAnswerLimit + 1)),       // too long
    };
    for (const auto& text : refused) EXPECT_FALSE(checkAnswer(text)) << text;
}

TEST(AnswerCheckTest, EachTechnicalPatternRefusesTheAnswer) {
    // The newlines in these strings matter: reply escapes them and parsing restores them, so
    // fences, indentation and a brace at the end of a line reach the patterns as real lines. Each
    // entry is aimed at the pattern named beside it, and the failing sentence is printed, which
    // points to the pattern that stopped working.
    const std::vector<std::string> technical = {
        "Use this:\n```\nfix it\n```",                       // fenced code
        "Try this:\n~~~\nfix it\n~~~",                       // fenced code
        "Change this line:\n    heading = big",              // indented code
        "Add <div> around the title.",                       // markup
        "Add </Button> at the end.",                         // markup, any case
        "Set the value to one;",                             // statement end
        "Close the block {\nlike this }\nand save.",         // a brace ending a line
        "Run NPM install in the folder.",                    // a command, any case
        "Just cd -- into the folder.",                       // a command with dashes
        "A const is a value that never changes.",            // a code word
        "It is done with an arrow => like that.",            // an arrow
        "Look in /src/components for it.",                   // a path
        "Open settings.JSON and change it.",                 // a file name, any case
        "The change is in App.tsx.",                         // a file name
        "Your supabase project needs a look.",               // jargon, any case
        "The API key is missing.",                           // jargon
        "The value is null right now.",                      // jargon
        "Check the stack trace.",                            // jargon of two words
    };
    for (const auto& answer : technical) EXPECT_FALSE(checkAnswer(reply(answer))) << answer;

    // Near misses that stay plain: a word boundary keeps these apart.
    const std::vector<std::string> plain = {
        "Your capital letters are fine.",  // "api" inside a word
        "The constant colour stays.",      // "const" inside a word
        "Nullable fields are fine.",       // "null" inside a word
        "Press publish, then wait.",
        "Use 4 or 5 spaces between words.",
    };
    // Counterpart of the loop above, which a check that refuses everything would also pass.
    for (const auto& answer : plain) EXPECT_TRUE(checkAnswer(reply(answer))) << answer;
}

// Sets the findings and leaves the rest of the result at its defaults.
CheckupResult checkupOf(std::vector<CheckupFinding> findings) {
    CheckupResult result;
    result.findings = std::move(findings);
    return result;
}

TEST(AssistantSuggestionsTest, OfferTheQuestionsThatFitInOrder) {
    using L = CheckupLevel;
    struct Case {
        const char* name;
        AssistantContext context;
        std::vector<std::string> keys;
    };
    AssistantContext unpublished;
    // An unset published means not known, which differs from false: the empty context in the table
    // gets no publish question, while this one does.
    unpublished.published = false;
    AssistantContext stale;
    stale.published = true;
    stale.liveCurrent = false;
    // Copied from stale, so it has an outdated live version as well as two warnings. That makes
    // three specific questions, which fill the list, and addSomething drops out.
    AssistantContext troubled = stale;
    troubled.findings = {{"email_quota", L::Warn}, {"backend_ready", L::Warn}};
    AssistantContext uncertain;
    uncertain.published = true;
    // None of these brings a question: the first is Unknown, the second Ok, and stranded_users is
    // a Warn without a question of its own. liveCurrent stays unset, so changeNotLive is not
    // offered either.
    uncertain.findings = {{"email_setup", L::Unknown}, {"live_health", L::Ok}, {"stranded_users", L::Warn}};
    const std::vector<Case> cases = {
        {"unpublished registered product",
         unpublished,
         {"build.assistant.suggest.publish", "build.assistant.suggest.addSomething"}},
        {"nothing known", {}, {"build.assistant.suggest.addSomething"}},
        {"stale live version",
         stale,
         {"build.assistant.suggest.changeNotLive", "build.assistant.suggest.addSomething"}},
        {"three fit: the always-offered one gives way",
         troubled,
         {"build.assistant.suggest.signup", "build.assistant.suggest.notOpening",
          "build.assistant.suggest.changeNotLive"}},
        {"only warnings of the listed codes count", uncertain, {"build.assistant.suggest.addSomething"}},
    };
    // Compares the whole list, so the order of the suggestions is part of the rule.
    for (const auto& c : cases) EXPECT_EQ(suggestedQuestions(c.context), c.keys) << c.name;
}

TEST(AssistantContextTest, ReadsThePublishedStateTheStaleVersionTheErrorAndTheJob) {
    PipelineState state;
    state.status = PipelineStatus::Done;
    state.projectDir = "/home/a/LumraProjects/kafe";
    // Matches record.id below, so the record handed over belongs to the open product.
    state.currentProjectId = "p1";
    // No deployUrl yet: a registered record without a live address reads as not published rather
    // than as unknown, and the product name stays unset.
    ProjectRecord record;
    record.id = "p1";
    SessionData signedIn;
    // This mode with its key counts as signed in; together with a project folder it makes offered
    // true.
    signedIn.mode = AuthMode::Byok;
    signedIn.anthropicKey = "sk-test";

    auto situation = assistantSituation(state, &record, signedIn, std::nullopt, "en");
    EXPECT_EQ(situation.folder, state.projectDir);
    EXPECT_TRUE(situation.offered);
    EXPECT_EQ(situation.context.published, false);
    EXPECT_FALSE(situation.context.productName);
    EXPECT_FALSE(situation.context.busy);

    // The product name comes from the first part of the host, so this address gives kafe-menu
    // although the folder is called kafe.
    record.deployUrl = "https://kafe-menu.example.app/";
    record.deployStale = true;
    state.error = "deploy-timeout";
    // Building turns busy on; the Done state above left it off.
    state.status = PipelineStatus::Building;
    situation = assistantSituation(state, &record, signedIn, checkupOf({{"published", CheckupLevel::Ok}}), "en");
    EXPECT_EQ(situation.context.published, true);
    EXPECT_EQ(situation.context.productName, "kafe-menu");
    EXPECT_EQ(situation.context.liveCurrent, false);
    EXPECT_EQ(situation.context.liveAddress, record.deployUrl);
    EXPECT_TRUE(situation.context.busy);
    EXPECT_EQ(situation.context.findings.size(), 1u);
    // The raw code has to become a message before it reaches the context. The exact wording is
    // left open here, so rewording it does not break the test.
    ASSERT_TRUE(situation.context.lastError);
    EXPECT_NE(*situation.context.lastError, "deploy-timeout") << "the user saw it in plain words";

    // Without a registered record or a live address nothing is claimed; no
    // folder and no sign-in offer no help.
    state = {};
    // A null record and an empty session are valid input: published is then unset, not false.
    situation = assistantSituation(state, nullptr, {}, std::nullopt, "tr");
    EXPECT_FALSE(situation.context.published);
    EXPECT_FALSE(situation.folder);
    EXPECT_FALSE(situation.offered);
}

TEST(HelpPromptTest, StatusLinesSayOnlyWhatIsKnownInEitherLanguage) {
    AssistantContext context;
    context.productName = "kafe";
    context.published = true;
    context.liveCurrent = false;
    context.liveAddress = "https://kafe.example.app/";
    context.busy = true;
    context.lastError = "The upload timed out.";
    // Five findings give three lines. stranded_users and future_code have no line of their own and
    // are passed over, so an unfamiliar code does not end up in the prompt. Warn prints as a
    // problem, Ok as yes and Unknown as unknown.
    context.findings = {{"email_setup", CheckupLevel::Warn},
                        {"published", CheckupLevel::Ok},
                        {"backend_ready", CheckupLevel::Unknown},
                        {"stranded_users", CheckupLevel::Warn},
                        {"future_code", CheckupLevel::Warn}};
    // The whole text is compared, so the order of the lines, the findings at the end and the
    // missing final newline are all fixed here.
    EXPECT_EQ(statusLines(context, "en"),
              "Product name: kafe\n"
              "Live: live\n"
              "Address: https://kafe.example.app/\n"
              "NOTE: the live version is OLD — recent changes are not published yet.\n"
              "A job is running right now (build/change).\n"
              "Last message the founder saw: The upload timed out.\n"
              "- ürün e-posta gönderebiliyor mu: NO — PROBLEM\n"
              "- ürün yayında mı: yes\n"
              "- ürünün veri tabanı hazır mı: unknown");
    const std::string turkish = statusLines(context, "tr");
    EXPECT_NE(turkish.find("- ürün e-posta gönderebiliyor mu: "), std::string::npos) << turkish;
    EXPECT_EQ(turkish.find("Product name"), std::string::npos) << turkish;
    // The same nine lines as in English: name, live state, address, old-version note, job, last
    // message and three findings, joined by 8 newlines.
    EXPECT_EQ(std::count(turkish.begin(), turkish.end(), '\n'), 8) << turkish;

    AssistantContext unpublished;
    unpublished.published = false;
    unpublished.liveCurrent = false;  // no stale note without a live version
    EXPECT_EQ(statusLines(unpublished, "en"), "Live: not live");
    // An empty context still gives a line of text, so the status section of the prompt is not left
    // blank.
    EXPECT_EQ(statusLines({}, "en"), "(no status information)");
    EXPECT_NE(statusLines({}, "tr"), "(no status information)");
}

TEST(HelpPromptTest, HasItsSectionsInOrderAndCutsTheQuestionByCharacters) {
    // Filling the limit with two-byte letters tells a cut by characters from one by bytes: a byte
    // cut would keep about half of them, and the search below for kQuestionLimit - 2 letters would
    // fail. TAIL begins just past the limit and must vanish.
    const std::string question = repeated("ğ", kQuestionLimit) + "TAIL";
    for (const char* language : {"en", "tr"}) {
        const std::string prompt = helpPrompt(question, {}, language);
        std::vector<std::size_t> headings;
        // After the first hit, === counts only at the start of a line, so closing marks on a
        // heading's own line are not taken for another heading.
        for (std::size_t at = prompt.find("==="); at != std::string::npos; at = prompt.find("\n===", at + 1))
            headings.push_back(at);
        EXPECT_EQ(headings.size(), 4u) << language;
        const auto status = prompt.find(statusLines({}, language));
        const auto asked = prompt.find(repeated("ğ", kQuestionLimit - 2));
        ASSERT_NE(status, std::string::npos) << language;
        ASSERT_NE(asked, std::string::npos) << language;
        // Places the status before the second heading, which is inside the first section, and the
        // next check puts the question after the last heading.
        EXPECT_LT(status, headings.at(1));
        EXPECT_GT(asked, headings.back());
        EXPECT_EQ(prompt.find("TAIL"), std::string::npos) << "the question is cut at its 600th character";
        // The prompt has to offer the step words that the answer check reads back; a word it does
        // not know would come back as None.
        EXPECT_NE(prompt.find("publish|checkup|iterate|support|wait|none"), std::string::npos) << language;
    }
}

}  // namespace
}  // namespace lumra::app
