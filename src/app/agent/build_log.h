#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/agent/stream_event.h"

namespace lumra::app {

// One line of the build details list. The view words it from its i18n
// bundles; only a Message carries its own text.
enum class BuildLogKind { Message, Edit, Create, Run, Search, Plan };

struct BuildLogEntry {
    BuildLogKind kind = BuildLogKind::Plan;
    std::string text;   // Message: the line as the pipeline wrote it
    std::string path;   // Edit, Create: the file as the user knows it
    std::string label;  // Run: "install", "build", "test", "git" or "cmd"

    static BuildLogEntry message(std::string text);
    static BuildLogEntry edit(std::string path);
    static BuildLogEntry create(std::string path);
    static BuildLogEntry run(std::string label);
    static BuildLogEntry search();
    static BuildLogEntry plan();

    bool operator==(const BuildLogEntry&) const = default;
};

// The kind as the view knows it: "message", "edit", …
std::string_view buildLogKindName(BuildLogKind kind);

// The i18n key of an entry other than a Message: "build.log.edit",
// "build.log.run.install", …; empty for a Message.
std::string buildLogTextKey(const BuildLogEntry& entry);

// A line the pipeline adds itself ("[model] retrying with a stronger
// model…"), trimmed; nothing when it is blank.
std::optional<BuildLogEntry> pipelineLogEntry(std::string_view line);

// The entry a standard-output record of the agent adds, if any. Standard
// error lines never add one.
std::optional<BuildLogEntry> buildLogEntryOf(const StreamEvent& event);

// A file path cut to the part a user recognises: from the first source-like
// folder ("src", "app", "components", …) on, else the file name alone.
std::string displayPath(std::string_view path);

// What a shell command does, for the log: "build", "test", "install", "git"
// or "cmd".
std::string_view commandLabel(std::string_view command);

// The build log of one run: the newest kMaxBuildLogEntries entries.
inline constexpr std::size_t kMaxBuildLogEntries = 200;
// How many of the newest entries the details view shows.
inline constexpr std::size_t kShownBuildLogEntries = 40;

class BuildLog {
public:
    void add(BuildLogEntry entry);
    const std::deque<BuildLogEntry>& entries() const { return entries_; }
    // The last kShownBuildLogEntries entries, oldest first.
    std::vector<BuildLogEntry> shown() const;

private:
    std::deque<BuildLogEntry> entries_;
};

}  // namespace lumra::app
