/*
 * Checks a purely textual test of whether a path lies in or at a LumraProjects folder. A table
 * pairs Windows and POSIX spellings with the expected answer, and one loop runs them all.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/workspace/projects_root_guard.h"

namespace lumra::app {
namespace {

TEST(ProjectsRootGuard, AcceptsOnlyAbsoluteFoldersUnderAProjectsRootOutsideSystemFolders) {
    struct Case {
        std::string path;
        bool inside;
    };
    // Dot segments are resolved before judging: x/../../../../etc/LumraProjects climbs to the top
    // and ends in /etc, so it is refused, while a leading /.. stays at the root. Folder names
    // match whole, so /usrx is not /usr. The root's name is case-sensitive, but c:\windows is
    // still recognised in lower case.
    const std::vector<Case> cases{
        {R"(C:\Users\a\LumraProjects\x)", true},
        {R"(\\?\C:\Users\a\LumraProjects\x\)", true},
        {R"(\\?\unc\server\share\LumraProjects\x)", true},
        {R"(C:\Users\a\LumraProjects\..\Desktop)", false},
        {R"(C:\Users\a\lumraprojects\x)", false},
        {R"(C:\Windows\LumraProjects)", false},
        {R"(c:\windows\system32\LumraProjects\x)", false},
        {R"(C:LumraProjects\x)", false},
        {"/home/a/LumraProjects/kafe-menu-1a2b", true},
        {"/home/a/LumraProjects", true},
        {"/home/a//LumraProjects/./x/", true},
        {"/home/a/LumraProjects2/x", false},
        {"/home/a/LumraProjects/x/../../Desktop", false},
        {"/home/a/LumraProjects/x/../../../../etc/LumraProjects", false},
        {"/../LumraProjects/x", true},
        {"/etc/LumraProjects/x", false},
        {"/usr/local/LumraProjects/x", false},
        {"/var/LumraProjects", false},
        {"/usrx/LumraProjects/x", true},
        {"/LumraProjects/..", false},
        {"/", false},
        {"", false},
        {"LumraProjects/x", false},
        {"./LumraProjects", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isInsideProjectsRoot(c.path), c.inside) << c.path;
}

}  // namespace
}  // namespace lumra::app
