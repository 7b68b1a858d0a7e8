/*
 * Keeps the ids and start times of running children on disk, so that a later run can end the trees
 * an earlier one left behind. Adding or removing a child changes the map under the mutex and then
 * rewrites the whole file from it. The cleanup reads that file, deletes it, and signals the
 * recorded trees in passes that share one process table each. Ids and start times mean something
 * only within one boot, so a record from another boot is dropped without signalling anything.
 */
#include "platform/child_record.h"

#include <charconv>
#include <sstream>
#include <vector>

#include "platform/posix/private_files.h"
#include "platform/posix/process_table.h"
#include "platform/posix/process_tree.h"

namespace lumra::platform {
namespace {

// The file: a header line, the boot the start times belong to, then one
// "<pid> <start time>" line per child.
constexpr std::string_view kHeader = "lumra-children 1";
constexpr std::string_view kBootLabel = "boot ";

struct RecordedChildren {
    std::string bootId;
    std::vector<std::pair<int, std::uint64_t>> children;
};

// The number must fill the whole text: "12x", an empty text and a value too large for the type all
// fail. A minus sign passes for a signed type, which is why the caller also checks the pid's
// range.
template <class Number>
bool parseNumber(std::string_view text, Number& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

Result<RecordedChildren> parseRecord(const std::string& content) {
    std::istringstream lines(content);
    std::string line;
    if (!std::getline(lines, line) || line != kHeader) return fail("it does not begin with \"" + std::string(kHeader) + "\"");
    if (!std::getline(lines, line) || !line.starts_with(kBootLabel)) return fail("the boot line is missing");
    RecordedChildren record{line.substr(kBootLabel.size()), {}};
    for (int number = 3; std::getline(lines, line); ++number) {
        const auto space = line.find(' ');
        int pid = 0;
        std::uint64_t startTime = 0;
        // "412 98100" splits at its first space into pid 412 and start time 98100. A second space
        // stays in the start time's text and makes it fail. A pid of 0 or below is refused, since
        // such values name process groups when signalling.
        if (space == std::string::npos || !parseNumber(std::string_view(line).substr(0, space), pid) || pid <= 0 ||
            !parseNumber(std::string_view(line).substr(space + 1), startTime))
            return fail("line " + std::to_string(number) + " is not \"<pid> <start time>\"");
        record.children.emplace_back(pid, startTime);
    }
    return record;
}

}  // namespace

ChildRecord::ChildRecord(std::filesystem::path file) : file_(std::move(file)), bootId_(bootId()) {}

Status ChildRecord::add(int pid, std::uint64_t startTime) {
    std::lock_guard lock(mutex_);
    children_[pid] = startTime;
    return write();
}

Status ChildRecord::remove(int pid) {
    std::lock_guard lock(mutex_);
    // An unknown pid leaves the file untouched.
    if (children_.erase(pid) == 0) return success();
    return write();
}

// The caller must hold mutex_, as add and remove do.
Status ChildRecord::write() {
    std::string content = std::string(kHeader) + "\n" + std::string(kBootLabel) + bootId_ + "\n";
    for (const auto& [pid, startTime] : children_) content += std::to_string(pid) + " " + std::to_string(startTime) + "\n";
    return writePrivateFile(file_.parent_path(), file_.filename().string(), content);
}

Result<std::size_t> endLeftoverChildren(const std::filesystem::path& file, std::chrono::milliseconds grace) {
    const auto folder = file.parent_path();
    const auto name = file.filename().string();
    const auto content = readPrivateFile(folder, name);
    if (!content) return fail(content.error());
    if (!content.value()) return std::size_t{0};
    const auto record = parseRecord(*content.value());
    (void)removePrivateFile(folder, name);
    // The file has been deleted by now, so damage is reported once rather than on each later call.
    if (!record) return fail("the record of running children " + file.string() + " is damaged: " + record.error());
    const std::string boot = bootId();
    // An empty boot id proves nothing, even when the recorded one is empty too.
    if (record.value().bootId != boot || boot.empty()) return std::size_t{0};

    std::vector<ProcessTree> trees;
    for (const auto& [pid, startTime] : record.value().children) trees.emplace_back(pid, startTime);
    endInPasses(
        [&](int signal) {
            const auto table = processTable();
            std::size_t running = 0;
            for (auto& tree : trees) {
                // The recorded id now naming another process means the tree is
                // gone and its number taken: its session is somebody else's.
                bool taken = false;
                // A recorded pid that is absent from the table does not count as taken: the root
                // may have ended while members of its session still run.
                for (const auto& process : table)
                    taken = taken || (process.pid == tree.rootPid() && process.startTime != tree.rootStartTime());
                running += tree.signalMembers(table, !taken, signal);
            }
            return running;
        },
        grace);
    std::size_t ended = 0;
    for (const auto& tree : trees) ended += tree.signalled();
    return ended;
}

}  // namespace lumra::platform
