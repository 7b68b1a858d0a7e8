/*
 * Covers the download of a product's data from the POST request to the saved file, and the notice
 * shown when it fails. A download either returns the path of a file named after the given time, or
 * an error code with nothing written. Those codes are the contract between the two halves: the
 * last test feeds them to the function that picks a text key and a tone.
 */
#include "app/backend/data_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "backend_fixture.h"
#include "support/temp_home.h"

namespace lumra::test {
namespace {

namespace fs = std::filesystem;
using fakes::StandInOutcome;

constexpr const char* kExportPath = "/api/backend/export";
// 2025-03-07 14:30:59.999 UTC.
constexpr std::int64_t kMarchAfternoon = 1741357859999;

StandInOutcome fileAnswer(std::string bytes, std::string contentType = "application/octet-stream") {
    return {200, std::move(bytes), std::move(contentType)};
}

class DataExportTest : public SignedInFixture {
protected:
    TempHome folder;
};

TEST(DataExportFileName, IsTheUtcDateAndMinute) {
    // Seconds are cut, not rounded: 14:30:59.999 gives 1430, and 09:05:30 gives 0905 with its
    // leading zero. The other two cases cover a leap day and time zero.
    const std::vector<std::pair<std::int64_t, std::string>> cases{
        {kMarchAfternoon, "lumra-veri-2025-03-07-1430.json"},
        {1709251140000, "lumra-veri-2024-02-29-2359.json"},
        {0, "lumra-veri-1970-01-01-0000.json"},
        {1798707930000, "lumra-veri-2026-12-31-0905.json"},
    };
    for (const auto& [nowMs, name] : cases) EXPECT_EQ(app::dataExportFileName(nowMs), name) << nowMs;
}

TEST_F(DataExportTest, WritesTheFileAnswerUnderItsNameWithTheExactBytes) {
    // The explicit length of 19 keeps the zero byte and the "tail" behind it, so handling the body
    // as a C string would lose data and fail the comparison. The content type must match despite
    // its capitals and the charset parameter.
    const std::string bytes = std::string("{\"tables\":{}}\n\0tail", 19);
    standIn.answer("POST", kExportPath, fileAnswer(bytes, "Application/Octet-Stream; charset=binary"));

    const auto saved = app::downloadProductData(context(), "p-1", folder.path().string(), kMarchAfternoon);

    ASSERT_TRUE(saved.ok()) << saved.error();
    const auto expected = folder.path() / "lumra-veri-2025-03-07-1430.json";
    EXPECT_EQ(saved.value(), expected.string());
    EXPECT_EQ(readFile(expected), bytes);
    // Comparing the whole listing also proves that no temporary file stays behind.
    EXPECT_EQ(folderEntries(folder.path()), std::vector<std::string>{"lumra-veri-2025-03-07-1430.json"});
    const auto sent = requestsTo(kExportPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].header("x-api-key"), "tok-1");
    EXPECT_EQ(nlohmann::json::parse(sent[0].body), (nlohmann::json{{"clientId", "p-1"}}));
}

TEST_F(DataExportTest, EveryOtherAnswerFailsWithItsCodeAndWritesNothing) {
    // The status is judged before the body: "no-backend" is passed on with 200 but gives
    // data-export-failed-404 with 404, and a 500 fails even with the content type of a file. With
    // 200, only the two known reasons pass through as codes. Any other body here, including a
    // reason that is a number, ends as a wrong shape.
    const std::vector<std::pair<StandInOutcome, std::string>> cases{
        {StandInOutcome::json(401, {{"error", "unauthorized"}}), "signin-required"},
        {StandInOutcome::json(429, {{"error", "rate_limited"}}), "data-export-failed-429"},
        {StandInOutcome{500, "bytes of an error page", "application/octet-stream"}, "data-export-failed-500"},
        {StandInOutcome::json(404, {{"reason", "no-backend"}}), "data-export-failed-404"},
        {StandInOutcome::json(200, {{"reason", "no-backend"}}), "no-backend"},
        {StandInOutcome::json(200, {{"reason", "too-large"}}), "too-large"},
        {StandInOutcome::json(200, {{"reason", "maintenance"}}), "data-export-failed-shape"},
        {StandInOutcome::json(200, {{"reason", 7}}), "data-export-failed-shape"},
        {StandInOutcome::json(200, nlohmann::json::array({"no-backend"})), "data-export-failed-shape"},
        {StandInOutcome::text(200, "<html>no-backend</html>"), "data-export-failed-shape"},
    };
    for (const auto& [answer, code] : cases) {
        standIn.answer("POST", kExportPath, answer);
        const auto saved = app::downloadProductData(context(), "p-1", folder.path().string(), kMarchAfternoon);
        ASSERT_FALSE(saved.ok()) << answer.body;
        EXPECT_EQ(saved.error(), code) << answer.body;
    }
    // All the cases share one folder, so a single check after the loop covers every one of them.
    EXPECT_TRUE(folderEntries(folder.path()).empty());
}

TEST_F(DataExportTest, NoTokenNoAnswerAndAnUnwritableFolderFailWithoutAFile) {
    EXPECT_EQ(app::downloadProductData(signedOut(), "p-1", folder.path().string(), 0).error(),
              "signin-required");
    EXPECT_TRUE(requestsTo(kExportPath).empty());

    // Only the service differs from the normal context. A refused connection is reported with the
    // timeout code, as there is no HTTP status to name.
    const auto closed = app::CloudService::create("http://127.0.0.1:" + std::to_string(closedLoopbackPort())).value();
    const auto offline =
        app::downloadProductData({closed, http, clock, std::string("tok-1")}, "p-1", folder.path().string(), 0);
    EXPECT_EQ(offline.error(), "data-export-failed-timeout");

    standIn.answer("POST", kExportPath, fileAnswer("{}"));
    // The target folder does not exist and must not be created, which the empty listing at the end
    // confirms. The answer itself is good, so the failure comes from writing.
    const auto missing = folder.path() / "gone";
    const auto unwritable = app::downloadProductData(context(), "p-1", missing.string(), 0);
    ASSERT_FALSE(unwritable.ok());
    EXPECT_NE(unwritable.error().find("cannot write"), std::string::npos) << unwritable.error();
    EXPECT_TRUE(folderEntries(folder.path()).empty());
}

TEST(DataDownloadNotice, MutesTheReasonsThatAreNoFaultAndShowsTheRestAsErrors) {
    using app::DataDownloadTone;
    // Of the failed statuses here, only 429 has a text of its own, and it is muted because waiting
    // may help. A message that is no known code, such as the one from a failed write, falls back
    // to the general error.
    const std::vector<std::tuple<std::string, std::string, DataDownloadTone>> cases{
        {"no-backend", "build.source.dataNone", DataDownloadTone::Muted},
        {"too-large", "build.source.dataTooLarge", DataDownloadTone::Muted},
        {"data-export-failed-429", "build.source.dataBusy", DataDownloadTone::Muted},
        {"signin-required", "build.source.dataSignin", DataDownloadTone::Danger},
        {"data-export-failed-500", "build.source.dataError", DataDownloadTone::Danger},
        {"data-export-failed-timeout", "build.source.dataError", DataDownloadTone::Danger},
        {"data-export-failed-shape", "build.source.dataError", DataDownloadTone::Danger},
        {"cannot write /x: No space left on device", "build.source.dataError", DataDownloadTone::Danger},
    };
    for (const auto& [code, key, tone] : cases) {
        const auto notice = app::dataDownloadFailureNotice(code);
        EXPECT_EQ(notice.textKey, key) << code;
        EXPECT_EQ(notice.tone, tone) << code;
    }
}

}  // namespace
}  // namespace lumra::test
