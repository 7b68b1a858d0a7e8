#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "host/bridge/bridge.h"
#include "host/bridge/host_commands.h"
#include "host/files/credential_store.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"

namespace lumra::host {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The file commands on a bridge of their own, in a fresh home with the
// default data folder and credentials kept in files.
class FileCommandsTest : public ::testing::Test {
protected:
    FileCommandsTest() : bridge([](std::int64_t) -> std::shared_ptr<Channel> { return nullptr; }) {
        registerFileCommands(bridge, vault);
        fs::create_directories(outside);
    }

    Result<Json> call(const std::string& name, const Json& args) {
        std::promise<Result<Json>> answer;
        bridge.invoke(name, args.is_null() ? "" : args.dump(),
                      [&](Result<Json> result) { answer.set_value(std::move(result)); });
        return answer.get_future().get();
    }

    // Every case must fail with exactly its message.
    void expectRefusals(const std::string& command, const std::vector<std::pair<Json, std::string>>& cases) {
        for (const auto& [args, error] : cases) {
            const auto result = call(command, args);
            ASSERT_FALSE(result.ok()) << command << " " << args.dump();
            EXPECT_EQ(result.error(), error) << args.dump();
        }
    }

    fs::path credentialFolder() const { return home.path() / ".local" / "share" / "studio.daxo.lumra"; }

    test::TempHome home;
    ScopedEnv dataHome{"XDG_DATA_HOME", std::nullopt};
    fs::path root = home.projectsRoot();
    fs::path outside = home.path() / "outside";
    platform::CredentialVault vault{"studio.daxo.lumra", platform::VaultBackend::FilesOnly};
    Bridge bridge;
};

TEST_F(FileCommandsTest, RefusesArgumentsOfTheWrongShape) {
    const std::vector<std::tuple<std::string, Json, std::string>> cases = {
        {"open_path", Json::object(), "invalid arguments for command open_path: missing argument 'path'"},
        {"open_path", {{"path", nullptr}}, "invalid arguments for command open_path: missing argument 'path'"},
        {"open_path", {{"path", 3}}, "invalid arguments for command open_path: argument 'path' must be a string"},
        {"copy_file", {{"src", "a"}}, "invalid arguments for command copy_file: missing argument 'dest'"},
        {"copy_file", {{"src", Json::array()}, {"dest", "b"}},
         "invalid arguments for command copy_file: argument 'src' must be a string"},
        {"lumra_token_set", {{"token", 5}},
         "invalid arguments for command lumra_token_set: argument 'token' must be a string"},
        {"lumra_token_set", {{"key", "k"}}, "invalid arguments for command lumra_token_set: missing argument 'token'"},
        {"anthropic_key_set", {{"key", true}},
         "invalid arguments for command anthropic_key_set: argument 'key' must be a string"},
        {"anthropic_key_set", Json::array(), "invalid arguments for command anthropic_key_set: expected a JSON object"},
    };
    for (const auto& [name, args, error] : cases) {
        const auto result = call(name, args);
        ASSERT_FALSE(result.ok()) << name << " " << args.dump();
        EXPECT_EQ(result.error(), error);
    }
    EXPECT_FALSE(fs::exists(credentialFolder() / "lumra.token"));
}

TEST_F(FileCommandsTest, ProjectsBaseCreatesTheRootAndAnswersItsCanonicalPath) {
    fs::remove(root);
    const auto first = call("lumra_projects_base", nullptr);
    ASSERT_TRUE(first.ok()) << first.error();
    EXPECT_EQ(first.value(), root.string());
    EXPECT_TRUE(fs::is_directory(root));
    EXPECT_EQ(call("lumra_projects_base", Json::object()).value(), root.string());

    fs::remove(root);
    std::ofstream(root) << "a file where the folder should be";
    const auto blocked = call("lumra_projects_base", nullptr);
    ASSERT_FALSE(blocked.ok());
    EXPECT_EQ(blocked.error(), "Not a directory (os error 20)");

    ScopedEnv noHome("HOME", std::nullopt);
    EXPECT_EQ(call("lumra_projects_base", nullptr).error(), "ev dizini bulunamadı");
}

TEST_F(FileCommandsTest, OpenPathRefusesWhatIsMissingOrOutsideTheRoot) {
    fs::create_directories(home.path() / "LumraProjects2");
    fs::create_symlink(outside, root / "escape");
    const std::string missing = root.string() + "/yok";
    const std::string sibling = (home.path() / "LumraProjects2").string();
    const std::string parent = home.path().string();
    const std::string viaLink = root.string() + "/escape";
    const std::string dotted = root.string() + "/../outside";
    expectRefusals("open_path", {
        {{{"path", missing}}, "Güvenlik: '" + missing + "' geçerli bir yol değil."},
        {{{"path", ""}}, "Güvenlik: '' geçerli bir yol değil."},
        {{{"path", root.string() + std::string("\0/x", 3)}},
         "Güvenlik: '" + root.string() + std::string("\0/x", 3) + "' geçerli bir yol değil."},
        {{{"path", sibling}}, "Güvenlik: '" + sibling + "' LumraProjects dışında."},
        {{{"path", parent}}, "Güvenlik: '" + parent + "' LumraProjects dışında."},
        {{{"path", viaLink}}, "Güvenlik: '" + viaLink + "' LumraProjects dışında."},
        {{{"path", dotted}}, "Güvenlik: '" + dotted + "' LumraProjects dışında."},
    });
    ScopedEnv noHome("HOME", std::nullopt);
    expectRefusals("open_path", {{{{"path", parent}}, "Güvenlik: ev dizini bulunamadı."}});
}

TEST_F(FileCommandsTest, OpenPathHandsTheCanonicalPathToTheOpenerAsOneArgument) {
    const fs::path bin = home.path() / "bin";
    const fs::path record = home.path() / "opened";
    // Writes its argument count and first argument, then publishes them at once.
    test::writeScript(bin / "xdg-open", "printf '%s\\n' \"$#\" \"$1\" > \"" + record.string() + ".tmp\" && mv \"" +
                                            record.string() + ".tmp\" \"" + record.string() + "\"");
    ScopedEnv path("PATH", bin.string() + ":/usr/bin:/bin");
    const fs::path product = root / "my app; $(touch pwned)";
    fs::create_directories(product);

    const auto result = call("open_path", {{"path", root.string() + "//./my app; $(touch pwned)/"}});
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_TRUE(result.value().is_null());
    for (int i = 0; i < 500 && !fs::exists(record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(slurp(record), "1\n" + product.string() + "\n");
    EXPECT_FALSE(fs::exists(product / "pwned"));
    EXPECT_FALSE(fs::exists("pwned"));

    ScopedEnv noOpener("PATH", (home.path() / "empty").string());
    EXPECT_EQ(call("open_path", {{"path", root.string()}}).error(), "xdg-open: No such file or directory (os error 2)");
}

TEST_F(FileCommandsTest, CopyFileRefusesTargetsOutsideTheRootOrThroughLinks) {
    fs::create_directories(root / "urun");
    fs::create_directories(home.path() / "LumraProjects2");
    fs::create_symlink(outside, root / "escape");
    std::ofstream(outside / "victim.txt") << "precious";
    fs::create_symlink(outside / "victim.txt", root / "urun" / "link.png");
    fs::create_symlink(outside / "nothing-yet.txt", root / "urun" / "dangling.png");
    const std::string src = (home.path() / "picked.png").string();
    std::ofstream(src) << "picture";

    const std::string product = root.string() + "/urun";
    auto refused = [&](const std::string& dest, const std::string& error) {
        return std::pair<Json, std::string>{{{"src", src}, {"dest", dest}}, error};
    };
    auto quoted = [](const std::string& dest, const std::string& tail) { return "Güvenlik: '" + dest + "' " + tail; };
    const std::string noFolder = product + "/yeni/logo.png";
    const std::string sibling = home.path().string() + "/LumraProjects2/logo.png";
    const std::string viaLink = root.string() + "/escape/logo.png";
    const std::string dotted = product + "/../../outside/logo.png";
    const std::string link = product + "/link.png";
    const std::string dangling = product + "/dangling.png";
    expectRefusals("copy_file", {
        refused("", "Güvenlik: geçersiz hedef."),
        refused("/", "Güvenlik: geçersiz hedef."),
        refused(product + "/", "Güvenlik: geçersiz hedef."),
        refused(product + "/..", "Güvenlik: geçersiz hedef."),
        refused("logo.png", quoted("logo.png", "geçerli bir hedef değil.")),
        refused(noFolder, quoted(noFolder, "geçerli bir hedef değil.")),
        refused(sibling, quoted(sibling, "LumraProjects dışında.")),
        refused(viaLink, quoted(viaLink, "LumraProjects dışında.")),
        refused(dotted, quoted(dotted, "LumraProjects dışında.")),
        refused(link, quoted(link, "bir sembolik bağ.")),
        refused(dangling, quoted(dangling, "bir sembolik bağ.")),
    });
    EXPECT_EQ(slurp(outside / "victim.txt"), "precious");
    EXPECT_FALSE(fs::exists(outside / "nothing-yet.txt"));
    EXPECT_FALSE(fs::exists(outside / "logo.png"));

    ScopedEnv noHome("HOME", std::nullopt);
    expectRefusals("copy_file", {refused(outside.string() + "/x.png", "Güvenlik: ev dizini bulunamadı.")});
}

TEST_F(FileCommandsTest, CopyFileBringsAnyReadableFileIntoAProduct) {
    fs::create_directories(root / "urun" / "assets");
    const fs::path src = outside / "Resim seçildi.png";
    std::ofstream(src, std::ios::binary) << std::string("\x89PNG\0data", 9);
    std::ofstream(root / "urun" / "assets" / "logo.png") << "older and longer content";

    const auto dest = (root / "urun" / "assets" / "logo.png").string();
    const auto copied = call("copy_file", {{"src", src.string()}, {"dest", dest}});
    ASSERT_TRUE(copied.ok()) << copied.error();
    EXPECT_TRUE(copied.value().is_null());
    EXPECT_EQ(slurp(dest), std::string("\x89PNG\0data", 9));
    // The root itself is inside the root.
    ASSERT_TRUE(call("copy_file", {{"src", src.string()}, {"dest", (root / "top.png").string()}}).ok());
    EXPECT_EQ(slurp(root / "top.png"), std::string("\x89PNG\0data", 9));

    const auto missing = call("copy_file", {{"src", (outside / "gone.png").string()}, {"dest", dest}});
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");
    EXPECT_EQ(slurp(dest), std::string("\x89PNG\0data", 9));
}

TEST_F(FileCommandsTest, CredentialsAreTrimmedAndIndependentAndTheViewLearnsOnlyWhetherOneIsStored) {
    const Json stored{{"stored", true}}, none{{"stored", false}};
    EXPECT_EQ(call("lumra_token_status", nullptr).value(), none);
    EXPECT_TRUE(call("anthropic_key_clear", nullptr).value().is_null());  // nothing stored yet
    ASSERT_TRUE(call("lumra_token_set", {{"token", "  tok-123 \n"}}).ok());
    ASSERT_TRUE(call("anthropic_key_set", {{"key", "\u00a0sk-ant-1\t"}}).ok());
    EXPECT_EQ(slurp(credentialFolder() / "lumra.token"), "tok-123");
    EXPECT_EQ(slurp(credentialFolder() / "anthropic.key"), "sk-ant-1");
    EXPECT_EQ(call("lumra_token_status", nullptr).value(), stored);
    EXPECT_EQ(call("anthropic_key_status", nullptr).value(), stored);
    for (const auto* raw : {"lumra_token_get", "anthropic_key_get"})
        EXPECT_EQ(call(raw, nullptr).error(), "unknown command '" + std::string(raw) + "'");

    ASSERT_TRUE(call("lumra_token_clear", nullptr).ok());
    EXPECT_FALSE(fs::exists(credentialFolder() / "lumra.token"));
    EXPECT_EQ(call("lumra_token_status", nullptr).value(), none);
    EXPECT_EQ(call("anthropic_key_status", nullptr).value(), stored);

    ASSERT_TRUE(call("anthropic_key_set", {{"key", "   \n"}}).ok());
    EXPECT_EQ(call("anthropic_key_status", nullptr).value(), none);

    // Written by hand, or by a version that kept the value as plain text; a
    // damaged file still counts as a stored value.
    std::ofstream(credentialFolder() / "lumra.token") << "\n plain-token \n";
    EXPECT_EQ(call("lumra_token_status", nullptr).value(), stored);
    EXPECT_EQ(readCredential(vault, kLumraTokenName).value(), "plain-token");  // what the app layer reads
    std::ofstream(credentialFolder() / "anthropic.key") << "sk-\xff\xfe";
    EXPECT_EQ(call("anthropic_key_status", nullptr).value(), stored);

    const auto withNul = call("lumra_token_set", {{"token", std::string("ab\0cd", 5)}});
    ASSERT_FALSE(withNul.ok());
    EXPECT_EQ(withNul.error(), "The value contains a NUL character and cannot be stored.");
    EXPECT_EQ(slurp(credentialFolder() / "lumra.token"), "\n plain-token \n");
}

}  // namespace
}  // namespace lumra::host
