/*
 * Makes the application the user's default handler for a link scheme. It writes a desktop entry
 * that starts the executable with the clicked address, then names that entry as the default in
 * mimeapps.list, keeping the other lines of the list. Both files are written under a temporary
 * name and renamed into place.
 */
#include "platform/link_scheme.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace lumra::platform {
namespace {

namespace fs = std::filesystem;

// A variable set to an empty text counts as unset. Without HOME the result is an empty path, which
// the caller must check.
fs::path xdgFolder(const char* variable, const char* fallbackBelowHome) {
    if (const char* value = std::getenv(variable); value && *value) return value;
    const char* home = std::getenv("HOME");
    return home ? fs::path(home) / fallbackBelowHome : fs::path();
}

// An argument of an Exec line: double-quoted, with the characters that the
// desktop-entry format reserves inside quotes escaped, and "%" doubled.
std::string quoteExecArgument(const std::string& arg) {
    std::string out = "\"";
    // Values are unescaped once as strings and once as quoted arguments,
    // hence two backslashes before a reserved character and four for one.
    for (char c : arg) {
        // For a backslash, four are written: the first unescaping leaves two, the second leaves
        // one. In the same way "$5" is written with two backslashes before the dollar sign, and
        // "100%" becomes "100%%".
        if (c == '\\') out += "\\\\\\\\";
        else if (c == '"' || c == '`' || c == '$') out += std::string("\\\\") + c;
        else if (c == '%') out += "%%";
        else out += c;
    }
    return out + "\"";
}

Status writeFileAtomically(const fs::path& path, const std::string& text) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ec) return fail(ec.message());
    // The temporary file lies beside the target, so the rename stays within one file system.
    const fs::path temp = path.string() + ".tmp";
    {
        // The enclosing block closes the stream before the rename, so buffered text is written out
        // first.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) return fail("cannot write " + temp.string());
    }
    fs::rename(temp, path, ec);
    if (ec) return fail(ec.message());
    return success();
}

// `mimeapps` text with `key=value` set in its [Default Applications] group.
std::string withDefaultApplication(const std::string& mimeapps, const std::string& key, const std::string& value) {
    std::istringstream in(mimeapps);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);

    const std::string group = "[Default Applications]";
    auto groupStart = lines.end();
    for (auto it = lines.begin(); it != lines.end(); ++it) {
        if (*it == group) groupStart = it;
    }
    // An empty or missing list takes this path too and ends up with just these two lines.
    if (groupStart == lines.end()) {
        lines.push_back(group);
        lines.push_back(key + "=" + value);
    } else {
        auto it = groupStart + 1;
        bool replaced = false;
        // The search stops at the next group header, so the same key in another group is left as
        // it is.
        for (; it != lines.end() && !(it->starts_with("[")); ++it) {
            // Including "=" in the comparison keeps a key from matching a longer one that begins
            // with it: "x/ab=" does not match "x/a".
            if (it->starts_with(key + "=")) {
                *it = key + "=" + value;
                replaced = true;
            }
        }
        if (!replaced) lines.insert(groupStart + 1, key + "=" + value);
    }
    std::string out;
    // The last line gets a newline even if the original text had none.
    for (const auto& line : lines) out += line + "\n";
    return out;
}

}  // namespace

Status registerLinkScheme(const std::string& scheme, const std::string& identifier, const fs::path& executable) {
    const fs::path data = xdgFolder("XDG_DATA_HOME", ".local/share");
    const fs::path config = xdgFolder("XDG_CONFIG_HOME", ".config");
    // Both folders are checked before anything is written, so a missing home leaves no half-made
    // registration.
    if (data.empty() || config.empty()) return fail("no home folder");

    const std::string desktopName = identifier + ".desktop";
    const std::string entry = "[Desktop Entry]\nType=Application\nName=Lumra\nExec=" +
                              quoteExecArgument(executable.string()) + " %u\nTerminal=false\nNoDisplay=true\n" +
                              "MimeType=x-scheme-handler/" + scheme + ";\n";
    // The entry is written first, so that the default never names an entry that failed to be
    // written.
    if (auto ok = writeFileAtomically(data / "applications" / desktopName, entry); !ok) return ok;

    const fs::path mimeapps = config / "mimeapps.list";
    std::string current;
    // A missing file leaves the text empty, and the list is then created from nothing.
    if (std::ifstream in(mimeapps, std::ios::binary); in) current.assign(std::istreambuf_iterator<char>(in), {});
    return writeFileAtomically(mimeapps, withDefaultApplication(current, "x-scheme-handler/" + scheme, desktopName));
}

}  // namespace lumra::platform
