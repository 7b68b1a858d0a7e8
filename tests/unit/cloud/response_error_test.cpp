#include "app/cloud/response_error.h"

#include <gtest/gtest.h>

namespace lumra::test {
namespace {

using app::HttpResponse;

TEST(ResponseError, TheServiceTextOrTheFallbackIsFollowedByTheStatus) {
    struct Case {
        const char* name;
        HttpResponse response;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"JSON error", {402, R"({"error":"Bakiye yetersiz","code":"low_balance"})", {}}, "Bakiye yetersiz (402)"},
        {"no error member", {500, R"({"message":"x"})", {}}, "Şema uygulanamadı (500)"},
        {"error not text", {500, R"({"error":{"detail":"x"}})", {}}, "Şema uygulanamadı (500)"},
        {"empty error", {500, R"({"error":""})", {}}, "Şema uygulanamadı (500)"},
        {"not JSON", {502, "<html>Bad gateway</html>", {}}, "Şema uygulanamadı (502)"},
        {"JSON array", {400, R"(["error"])", {}}, "Şema uygulanamadı (400)"},
        {"empty body", {503, "", {}}, "Şema uygulanamadı (503)"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(app::raiseResponseError(each.response, "Şema uygulanamadı").message, each.expected);
    }
}

TEST(ResponseError, TheMapperSeesStatusErrorAndCodeAndItsCodeWins) {
    long seenStatus = 0;
    std::optional<std::string> seenError, seenCode;
    const app::ResponseErrorMapper mapper = [&](long status, const std::optional<std::string>& error,
                                                const std::optional<std::string>& code) -> std::optional<std::string> {
        seenStatus = status;
        seenError = error;
        seenCode = code;
        if (code == "github_bad_token") return "github-bad-token";
        return std::nullopt;
    };
    const HttpResponse mapped{401, R"({"error":"bad token","code":"github_bad_token"})", {}};
    EXPECT_EQ(app::raiseResponseError(mapped, "fallback", mapper).message, "github-bad-token");
    EXPECT_EQ(seenStatus, 401);
    EXPECT_EQ(seenError, "bad token");
    EXPECT_EQ(seenCode, "github_bad_token");

    const HttpResponse unmapped{500, "not json", {}};
    EXPECT_EQ(app::raiseResponseError(unmapped, "fallback", mapper).message, "fallback (500)");
    EXPECT_FALSE(seenError);
    EXPECT_FALSE(seenCode);
}

}  // namespace
}  // namespace lumra::test
