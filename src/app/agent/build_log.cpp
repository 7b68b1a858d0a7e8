/*
 * Turns stream records and pipeline lines into short log entries and keeps the latest of them. For
 * an assistant turn, the first tool call that yields an entry stands for the whole turn. File
 * paths are cut down to the part inside the project and shell commands are reduced to a fixed
 * label, so neither the full path nor the command itself is stored. BuildLog holds the entries in
 * a queue of limited length, and the view is given the newest ones.
 */
#include "app/agent/build_log.h"

#include <algorithm>
#include <array>

#include "app/agent/word_match.h"
#include "app/workspace/unicode_text.h"
#include "common/ascii_case.h"

namespace lumra::app {
namespace {

constexpr std::array<std::string_view, 8> kSourceFolders{"src",    "app",    "pages",  "components",
                                                         "lib",    "public", "assets", "styles"};

constexpr std::array<std::string_view, 8> kPackageManagers{"npm", "npm run", "pnpm", "pnpm run",
                                                           "yarn", "yarn run", "bun", "bun run"};

bool isSourceFolder(std::string_view segment) {
    // Compared in lower case, so "SRC" counts as a source folder, while displayPath still shows
    // the name as it was written.
    const std::string lower = asciiLower(segment);
    return std::find(kSourceFolders.begin(), kSourceFolders.end(), lower) != kSourceFolders.end();
}

// Joins each package manager with the script, as in "npm build" and "npm run build". Without
// `wholeWords` a plain substring is enough, so "npm run test:e2e" is found through "npm run test".
bool runsPackageScript(std::string_view command, std::string_view script, bool wholeWords) {
    for (const auto manager : kPackageManagers) {
        const std::string phrase = std::string(manager) + " " + std::string(script);
        if (wholeWords ? containsWord(command, phrase) : command.find(phrase) != std::string_view::npos)
            return true;
    }
    return false;
}

bool builds(std::string_view command) {
    return runsPackageScript(command, "build", true) || containsWord(command, "vite build") ||
           containsWord(command, "tsc") || runsPackageScript(command, "lint", true);
}

bool tests(std::string_view command) {
    return runsPackageScript(command, "test", false) || command.find("vitest") != std::string_view::npos ||
           command.find("jest") != std::string_view::npos;
}

// A bare "yarn" installs what package.json lists, so it counts too.
bool installs(std::string_view command) {
    static constexpr std::array<std::string_view, 10> kInstallers{
        "npm i", "npm ci", "npm install", "yarn", "pnpm i", "pnpm add", "pnpm install", "bun i", "bun add",
        "bun install"};
    return std::any_of(kInstallers.begin(), kInstallers.end(),
                       [&](std::string_view installer) { return containsWord(command, installer); });
}

// An edit or a new file with a path a user can recognise; a tool call
// without one still shows that the agent is at work.
BuildLogEntry fileEntry(BuildLogEntry (*make)(std::string), const std::optional<std::string>& path) {
    std::string shown = path ? displayPath(*path) : std::string();
    // An empty string also comes back for a path made of slashes alone, so such a call is logged
    // as planning too.
    if (shown.empty()) return BuildLogEntry::plan();
    return make(std::move(shown));
}

std::optional<BuildLogEntry> entryOfTool(const ToolUse& tool) {
    if (tool.name == "Edit" || tool.name == "MultiEdit" || tool.name == "NotebookEdit") {
        return fileEntry(&BuildLogEntry::edit, tool.input.filePath ? tool.input.filePath : tool.input.notebookPath);
    }
    if (tool.name == "Write") return fileEntry(&BuildLogEntry::create, tool.input.filePath);
    // Reading gives no entry, so a turn that reads and then edits is logged by its edit.
    if (tool.name == "Read") return std::nullopt;
    if (tool.name == "Bash")
        return BuildLogEntry::run(std::string(commandLabel(tool.input.command.value_or(""))));
    if (tool.name == "Grep" || tool.name == "Glob") return BuildLogEntry::search();
    // Any other tool counts as planning and ends the search in buildLogEntryOf, even if an edit
    // follows in the same turn.
    return BuildLogEntry::plan();
}

}  // namespace

BuildLogEntry BuildLogEntry::message(std::string text) {
    BuildLogEntry entry;
    entry.kind = BuildLogKind::Message;
    entry.text = std::move(text);
    return entry;
}

BuildLogEntry BuildLogEntry::edit(std::string path) {
    BuildLogEntry entry;
    entry.kind = BuildLogKind::Edit;
    entry.path = std::move(path);
    return entry;
}

BuildLogEntry BuildLogEntry::create(std::string path) {
    BuildLogEntry entry;
    entry.kind = BuildLogKind::Create;
    entry.path = std::move(path);
    return entry;
}

BuildLogEntry BuildLogEntry::run(std::string label) {
    BuildLogEntry entry;
    entry.kind = BuildLogKind::Run;
    entry.label = std::move(label);
    return entry;
}

BuildLogEntry BuildLogEntry::search() {
    BuildLogEntry entry;
    entry.kind = BuildLogKind::Search;
    return entry;
}

// Relies on a default BuildLogEntry being of kind Plan.
BuildLogEntry BuildLogEntry::plan() { return {}; }

std::string_view buildLogKindName(BuildLogKind kind) {
    // Indexed by the enum's value, so the names must stand in the order of BuildLogKind, and a new
    // kind needs its name here.
    static constexpr std::array<std::string_view, 6> kNames{"message", "edit", "create", "run", "search", "plan"};
    return kNames[static_cast<std::size_t>(kind)];
}

std::string buildLogTextKey(const BuildLogEntry& entry) {
    // A message carries its own text and therefore has no key.
    if (entry.kind == BuildLogKind::Message) return {};
    std::string key = "build.log." + std::string(buildLogKindName(entry.kind));
    // A run has one text per label, for example "build.log.run.test", so a new label in
    // commandLabel needs a matching text.
    if (entry.kind == BuildLogKind::Run) key += "." + entry.label;
    return key;
}

std::optional<BuildLogEntry> pipelineLogEntry(std::string_view line) {
    std::string text = trimmed(line);
    if (text.empty()) return std::nullopt;
    return BuildLogEntry::message(std::move(text));
}

std::optional<BuildLogEntry> buildLogEntryOf(const StreamEvent& event) {
    const auto* turn = std::get_if<AssistantTurn>(&event.payload);
    if (!turn) return std::nullopt;
    for (const auto& tool : turn->toolUses)
        if (auto entry = entryOfTool(tool)) return entry;
    if (turn->hasTextBlock) return BuildLogEntry::plan();
    return std::nullopt;
}

std::string displayPath(std::string_view path) {
    std::vector<std::string_view> segments;
    std::string slashed(path);
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    // The segments are views into `slashed`, which must stay unchanged from here to the end.
    const std::string_view rest(slashed);
    for (std::size_t start = 0; start <= rest.size();) {
        // At the last segment `end` is the length of the text, so the next start lies past it and
        // ends the loop. Doubled or leading slashes give empty pieces, which are skipped.
        const auto end = std::min(rest.find('/', start), rest.size());
        if (end > start) segments.push_back(rest.substr(start, end - start));
        start = end + 1;
    }
    if (segments.empty()) return {};
    const auto first = std::find_if(segments.begin(), segments.end(), isSourceFolder);
    if (first == segments.end()) return std::string(segments.back());
    std::string shown;
    for (auto segment = first; segment != segments.end(); ++segment) {
        if (!shown.empty()) shown += '/';
        shown += *segment;
    }
    return shown;
}

std::string_view commandLabel(std::string_view command) {
    const std::string lower = asciiLower(command);
    // The order decides for chained commands, with the install last of the three: "npm ci && npm
    // test" is labelled "test". activityOfTool asks in the other order, installs before tests.
    if (builds(lower)) return "build";
    if (tests(lower)) return "test";
    if (installs(lower)) return "install";
    if (containsWord(lower, "git")) return "git";
    return "cmd";
}

void BuildLog::add(BuildLogEntry entry) {
    entries_.push_back(std::move(entry));
    // Entries arrive one at a time, so dropping a single old one is enough to keep the limit.
    if (entries_.size() > kMaxBuildLogEntries) entries_.pop_front();
}

std::vector<BuildLogEntry> BuildLog::shown() const {
    // The smaller of the two counts keeps the start of the range inside the queue while it is
    // still short. The copy runs from oldest to newest.
    const auto count = std::min(entries_.size(), kShownBuildLogEntries);
    return {entries_.end() - static_cast<std::ptrdiff_t>(count), entries_.end()};
}

}  // namespace lumra::app
