/*
 * Runs the table probe against a loopback REST backend whose lambda picks the answer for a table
 * name. One group of tests checks how a single answer is classified and what request reached the
 * backend. The others check how several results become one summary, how many probes overlap and
 * how whole rounds repeat. A clock that records its pauses stands in for real time, so the
 * repeated rounds can be checked by their pauses.
 */
#include "app/backend/table_probe.h"

#include <gtest/gtest.h>

#include "backend_fixture.h"

namespace lumra::test {
namespace {

using namespace std::chrono_literals;
using app::ProbeSummary;
using app::TableProbe;

TEST(TableProbeTest, ClassifiesTheBackendsAnswers) {
    struct Case {
        const char* table;
        RestBackend::Answer answer;
        TableProbe expected;
    };
    // The status alone does not decide. A 404 means Missing only when the body says so, by code or
    // in words, while an HTML 404 stays Unknown. In the same way a 400 with a JSON error code,
    // even in lower case, proves that the table's backend answered, but a bare "Bad Request" does
    // not. A 403 with code 42501 still means the table exists.
    const std::vector<Case> cases{
        {"ok", {200, "[]"}, TableProbe::Exists},
        {"partial_content", {206, "[]"}, TableProbe::Exists},
        {"row_security", {403, R"({"code":"42501"})"}, TableProbe::Exists},
        {"bad_key", {401, R"({"code":"PGRST301"})"}, TableProbe::Unknown},
        {"gone", {404, R"({"code":"PGRST205","message":"..."})"}, TableProbe::Missing},
        {"gone_in_words", {404, R"({"message":"could not find the table 'public.gone_in_words'"})"},
         TableProbe::Missing},
        {"wrong_address", {404, "<html>Not Found</html>"}, TableProbe::Unknown},
        {"bad_query", {400, R"({"code":"pgrst100"})"}, TableProbe::Exists},
        {"proxy_refused", {400, "Bad Request"}, TableProbe::Unknown},
        {"down", {503, R"({"code":"PGRST002"})"}, TableProbe::Unknown},
    };
    RestBackend backend([&](const std::string& table) {
        for (const auto& each : cases)
            if (table == each.table) return each.answer;
        return RestBackend::Answer{};
    });
    app::HttpClient http;
    for (const auto& each : cases)
        EXPECT_EQ(app::probeTable(http, {backend.url(), "anon"}, each.table), each.expected) << each.table;

    // Nothing listens on this port, so the request gets no answer. That has to come out as
    // Unknown, because a failed connection says nothing about the table.
    const auto closed = "http://127.0.0.1:" + std::to_string(closedLoopbackPort());
    EXPECT_EQ(app::probeTable(http, {closed, "anon"}, "ok"), TableProbe::Unknown);
}

TEST(TableProbeTest, AsksForNoRowsWithThePublicKeyAndAnEncodedName) {
    RestBackend backend([](const std::string&) { return RestBackend::Answer{}; });
    app::HttpClient http;
    app::probeTable(http, {backend.url(), "anon-7"}, "sipariş kaydı");

    const auto probes = backend.probes();
    // Stops the test here if no request arrived, since the checks below index the first one.
    ASSERT_EQ(probes.size(), 1u);
    // The name is percent-encoded byte by byte from UTF-8: "ş" is C5 9F and becomes %C5%9F, "ı"
    // becomes %C4%B1, and the space becomes %20 rather than a plus sign.
    EXPECT_EQ(probes[0].target, "/rest/v1/sipari%C5%9F%20kayd%C4%B1");
    EXPECT_EQ(probes[0].query, "limit=0");
    EXPECT_EQ(probes[0].apikey, "anon-7");
    EXPECT_EQ(probes[0].authorization, "Bearer anon-7");
}

TEST(TableProbeTest, SummarisesProbes) {
    using enum TableProbe;
    struct Case {
        std::vector<TableProbe> probes;
        ProbeSummary expected;
    };
    // Unknown weighs differently by company: beside an existing table it is ignored, but beside a
    // missing one it prevents Empty, because the unknown table may be there. One existing and one
    // missing table give Partial whatever else was found.
    const std::vector<Case> cases{
        {{}, ProbeSummary::NoBackend},
        {{Exists, Exists}, ProbeSummary::Ok},
        {{Exists, Unknown}, ProbeSummary::Ok},
        {{Exists, Missing, Unknown}, ProbeSummary::Partial},
        {{Missing, Unknown}, ProbeSummary::Unknown},
        {{Missing, Missing}, ProbeSummary::Empty},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(app::summarizeProbes(cases[i].probes), cases[i].expected) << i;
}

TEST(TableProbeTest, ProbesAtMostSixTablesAtOnce) {
    RestBackend backend([](const std::string&) { return RestBackend::Answer{}; }, 100ms);
    std::vector<std::string> tables;
    // Fifteen tables exceed twice the limit of six, so a prober without a limit would have ample
    // work to go over it.
    for (int i = 0; i < 15; ++i) tables.push_back("t" + std::to_string(i));
    app::HttpClient http;
    SkippingClock clock;

    EXPECT_EQ(app::probeTables(http, clock, {backend.url(), "anon"}, tables), ProbeSummary::Ok);

    EXPECT_EQ(backend.probes().size(), tables.size());
    EXPECT_LE(backend.mostAtOnce(), 6);
    EXPECT_GT(backend.mostAtOnce(), 1) << "the probes ran one after another";
}

TEST(TableProbeTest, RepeatsRoundsUntilTheTablesAppearOrTheRoundsRunOut) {
    struct Case {
        const char* name;
        int roundsMissing;      // rounds in which "b" is still missing
        RestBackend::Answer a;  // how "a" answers throughout
        ProbeSummary expected;
        std::size_t rounds;
    };
    const RestBackend::Answer exists{200, "[]"};
    const RestBackend::Answer missing{404, R"({"code":"PGRST205"})"};
    const std::vector<Case> cases{
        {"appears in the third round", 2, exists, ProbeSummary::Ok, 3},
        {"never appears", 100, exists, ProbeSummary::Partial, 8},
        {"nothing there", 100, missing, ProbeSummary::Empty, 8},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // Declared before the backend, so it outlives the lambda that refers to it. It counts the
        // questions about "b" alone, which makes it the round number.
        std::atomic<int> asked = 0;
        RestBackend backend([&](const std::string& table) {
            if (table == "a") return each.a;
            // With roundsMissing 2, questions one and two find "b" missing and the third finds it.
            // The value 100 is never reached, as the rounds end at 8.
            return ++asked > each.roundsMissing ? exists : missing;
        });
        app::HttpClient http;
        SkippingClock clock;

        EXPECT_EQ(app::probeTables(http, clock, {backend.url(), "anon"}, {"a", "b"}), each.expected);
        // Both tables are asked again in a new round, even when "a" already exists: three rounds
        // make 6 probes, eight make 16.
        EXPECT_EQ(backend.probes().size(), 2 * each.rounds);
        // Pauses lie between rounds only, so eight rounds have seven and nothing is waited for
        // after the last.
        EXPECT_EQ(clock.pauses(), std::vector<std::chrono::steady_clock::duration>(each.rounds - 1, 2500ms));
    }
}

}  // namespace
}  // namespace lumra::test
