/*
 * Puts a script named xdg-open first on the search path and checks what openInBrowser hands to it.
 * Refused addresses must give an error and leave no record; an accepted one must arrive unchanged
 * as the single argument.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/open_path.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"

namespace lumra::platform {
namespace {

namespace fs = std::filesystem;

TEST(OpenInBrowser, HandsOnlyWebAddressesToTheOpenerAsOneArgument) {
    test::TempHome home;
    const fs::path bin = home.path() / "bin";
    const fs::path record = home.path() / "opened";
    // The script writes beside the record and then renames, so once the record exists it is
    // complete and the loop below cannot read half of it.
    test::writeScript(bin / "xdg-open", "printf '%s\\n' \"$#\" \"$1\" > \"" + record.string() + ".tmp\" && mv \"" +
                                            record.string() + ".tmp\" \"" + record.string() + "\"");
    test::ScopedEnv path("PATH", bin.string() + ":/usr/bin:/bin");

    for (const std::string refused : {"file:///etc/passwd", "lumra://auth?token=x", "javascript:alert(1)",
                                      "https://example.com/a b", "https://example.com/\n--help", "", "/tmp/x"}) {
        const auto opened = openInBrowser(refused);
        ASSERT_FALSE(opened.ok()) << refused;
        EXPECT_NE(opened.error().find("Only an http or https address"), std::string::npos);
    }
    EXPECT_FALSE(fs::exists(record));

    // A shell would act on the & and the $(...), so their unchanged arrival shows that none
    // interprets the address. The upper-case scheme must be accepted too.
    const std::string page = "HTTPS://cloud.example/account?desktop=a%2Fb&x=$(touch%20pwned)";
    ASSERT_TRUE(openInBrowser(page).ok());
    // Waits for the opener at most 500 times 10 ms, five seconds.
    for (int i = 0; i < 500 && !fs::exists(record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(record);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "1\n" + page + "\n");
}

}  // namespace
}  // namespace lumra::platform
