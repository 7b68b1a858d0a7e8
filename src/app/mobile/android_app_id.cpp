/*
 * Finds or makes the application id of a product and keeps it stable between builds. Ids are
 * gathered from the Capacitor configuration and from the stored file, and each must pass the same
 * pattern before it counts. Only when both give nothing is a new id put together from the idea and
 * random bytes. The choice is written back, so the next call finds it even if the configuration is
 * gone.
 */
#include "app/mobile/android_app_id.h"

#include <array>
#include <optional>
#include <random>

#include "app/pipeline/gates/file_text.h"
#include "app/workspace/unicode_text.h"
#include "common/js_regex.h"
#include "platform/random_source.h"

namespace lumra::app {
namespace {

constexpr std::size_t kNamePartLength = 24;
// Each byte becomes two hex digits, so 8 bytes give the 16 digits at the end of a new id.
constexpr std::size_t kRandomBytes = 8;
constexpr char kStoredIdFile[] = ".lumra-appid";

// Words Java or Kotlin refuse as a package segment.
constexpr std::array<std::string_view, 64> kReservedWords = {
    "abstract", "assert",    "boolean",   "break",     "byte",         "case",       "catch",    "char",
    "class",    "const",     "continue",  "default",   "do",           "double",     "else",     "enum",
    "extends",  "final",     "finally",   "float",     "for",          "goto",       "if",       "implements",
    "import",   "instanceof", "int",      "interface", "long",         "native",     "new",      "package",
    "private",  "protected", "public",    "return",    "short",        "static",     "strictfp", "super",
    "switch",   "synchronized", "this",   "throw",     "throws",       "transient",  "try",      "void",
    "volatile", "while",     "true",      "false",     "null",         "fun",        "val",      "var",
    "when",     "object",    "is",        "in",        "as",           "by",         "typealias", "typeof",
};

// The Capacitor configurations, in the order they are consulted.
constexpr std::array<std::string_view, 3> kConfigFiles = {"capacitor.config.ts", "capacitor.config.js",
                                                          "capacitor.config.json"};

// The value of the first line that sets appId: the key bare or quoted, the
// value in single, double or back quotes.
std::optional<std::string> configuredAppId(std::string_view config) {
    // The "m" flag lets ^ match at each line start, so appId must be the first thing on its line;
    // a commented-out "// appId: ..." is passed over. Each quote style has its own group, which
    // lets a value contain the other two kinds.
    static const JsRegex line =
        JsRegex::compile(R"re(^[ \t]*(?:appId|'appId'|"appId")[ \t]*:[ \t]*(?:'([^'\r\n]*)'|"([^"\r\n]*)"|`([^`\r\n]*)`))re",
                         "m")
            .value();
    const auto match = line.exec(config);
    if (!match) return std::nullopt;
    // Group 0 is the whole match, so the search starts at 1; only the group of the quote style
    // that matched holds a value.
    for (std::size_t group = 1; group < match->groups.size(); ++group) {
        if (match->groups[group]) return match->groups[group];
    }
    return std::nullopt;
}

std::optional<std::string> appIdFromConfig(const std::filesystem::path& folder) {
    for (const auto name : kConfigFiles) {
        const auto text = readFileText(folder / name);
        if (!text) continue;
        auto id = configuredAppId(*text);
        // An invalid id does not end the search: the next configuration file is still consulted,
        // and none is answered only after all three.
        if (id && isValidAndroidAppId(*id)) return id;
    }
    return std::nullopt;
}

std::string randomBytes() {
    // The platform's source is preferred; std::random_device stands in when it fails, so making an
    // id does not fail for want of it.
    if (auto bytes = platform::randomBytes(kRandomBytes); bytes.ok()) return std::move(bytes).value();
    std::random_device source;
    std::string bytes(kRandomBytes, '\0');
    for (auto& byte : bytes) byte = static_cast<char>(source() & 0xFF);
    return bytes;
}

std::string newAppId(std::string_view idea) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id = "dev.lumra." + androidAppIdNamePart(idea) + ".u";
    for (const char byte : randomBytes()) {
        // Made unsigned first: a negative char would shift to a negative index into kHex. Byte
        // 0xA7 gives "a7".
        const auto value = static_cast<unsigned char>(byte);
        id += kHex[value >> 4];
        id += kHex[value & 0x0F];
    }
    return id;
}

}  // namespace

bool isValidAndroidAppId(std::string_view id) {
    static const JsRegex valid = JsRegex::compile(R"(^[a-z][a-z0-9_]*(\.[a-z][a-z0-9_]*)+$)", "i").value();
    return valid.test(id);
}

// "2048 Class" loses its leading digits and the space, leaving "class", which is reserved and so
// becomes "class_". An idea written wholly in other scripts leaves nothing and becomes "app".
std::string androidAppIdNamePart(std::string_view idea) {
    std::string part;
    for (const char c : lowerCased(idea)) {
        const bool digit = c >= '0' && c <= '9';
        // Digits are taken only once a letter is there, which keeps the first character a letter
        // as the id pattern demands.
        if ((c >= 'a' && c <= 'z') || (digit && !part.empty())) part += c;
        if (part.size() == kNamePartLength) break;
    }
    if (part.empty()) return "app";
    for (const auto word : kReservedWords) {
        if (part == word) return part + "_";
    }
    return part;
}

std::string resolveAndroidAppId(const std::filesystem::path& folder, std::string_view idea) {
    const auto storedPath = folder / kStoredIdFile;
    std::optional<std::string> stored;
    if (auto text = readFileText(storedPath)) {
        // The file is written with a newline at its end, which the pattern would refuse, so the
        // text is trimmed before the check.
        auto id = trimmed(*text);
        if (isValidAndroidAppId(id)) stored = std::move(id);
    }
    auto chosen = appIdFromConfig(folder);
    if (!chosen) chosen = stored ? *stored : newAppId(idea);
    // An empty `stored` differs from every id, so a missing or invalid file is written too, while
    // an unchanged id causes no write.
    if (chosen != stored) (void)writeFileReplacing(storedPath, *chosen + "\n");
    return *chosen;
}

}  // namespace lumra::app
