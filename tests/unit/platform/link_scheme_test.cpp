/*
 * Registers a link scheme inside a temporary home and compares the files it writes: the desktop
 * entry under the data folder and the list of default applications under the config folder.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/link_scheme.h"
#include "support/temp_home.h"

namespace lumra::platform {
namespace {

TEST(LinkScheme, WritesTheDesktopEntryAndKeepsOtherDefaults) {
    test::TempHome home;
    // Both variables must be set before the registration, or it would write into the real user's
    // folders.
    setenv("XDG_DATA_HOME", (home.path() / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
    std::filesystem::create_directories(home.path() / "config");
    // The list already holds a handler for the scheme, so the test sees it replaced in place while
    // the lines around it stay.
    std::ofstream(home.path() / "config" / "mimeapps.list")
        << "[Default Applications]\ntext/html=firefox.desktop\nx-scheme-handler/lumra=old.desktop\n[Added Associations]\n";

    ASSERT_TRUE(registerLinkScheme("lumra", "studio.daxo.lumra", "/opt/My \"Apps\"/lumra").ok());
    ASSERT_TRUE(registerLinkScheme("lumra", "studio.daxo.lumra", "/opt/My \"Apps\"/lumra").ok());  // idempotent

    const auto entry = test::readFile(home.path() / "data" / "applications" / "studio.daxo.lumra.desktop");
    // Unescaped, each inner quote has two backslashes before it: one quotes it within the Exec
    // argument, and the desktop entry's string escaping doubles that one.
    EXPECT_NE(entry.find("Exec=\"/opt/My \\\\\"Apps\\\\\"/lumra\" %u\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("MimeType=x-scheme-handler/lumra;"), std::string::npos);
    EXPECT_EQ(test::readFile(home.path() / "config" / "mimeapps.list"),
              "[Default Applications]\ntext/html=firefox.desktop\nx-scheme-handler/lumra=studio.daxo.lumra.desktop\n"
              "[Added Associations]\n");
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace lumra::platform
