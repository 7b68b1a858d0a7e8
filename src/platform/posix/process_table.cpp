/*
 * Reads process facts straight from /proc. The text of a small file is loaded whole, cut into
 * fields and turned into a ProcessInfo. The table walk takes the numeric names in /proc and puts
 * each through the same lookup as a single process, so one that ends between listing and reading
 * just drops out. Nothing is kept between calls.
 */
#include "platform/posix/process_table.h"

#include <cerrno>
#include <charconv>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <unistd.h>

#include "platform/posix/unique_fd.h"

namespace lumra::platform {
namespace {

// The whole content of a small /proc file, or none.
std::optional<std::string> readSmallFile(const char* path) {
    UniqueFd file(::open(path, O_RDONLY | O_CLOEXEC));
    if (!file.valid()) return std::nullopt;
    std::string content;
    char buffer[1024];
    while (true) {
        // Files in /proc report no usable size, so reading goes on until read answers 0. A failure
        // part way discards what was gathered, so a caller never sees half a file.
        const auto n = ::read(file.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) return content;
        content.append(buffer, static_cast<std::size_t>(n));
    }
}

template <class Number>
bool parseNumber(std::string_view text, Number& value) {
    // The end check refuses trailing text: "12" parses, "12a" does not, and neither does a number
    // too large for the type. `value` may already hold 12 when "12a" is refused, so use it only
    // after true.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// "/proc/<pid>/stat": "pid (name) state ppid pgrp session ... starttime ...",
// where the name may hold spaces and parentheses, so the fields are counted
// from the last ')'.
std::optional<ProcessInfo> parseStat(int pid, std::string_view stat) {
    const auto nameEnd = stat.rfind(')');
    if (nameEnd == std::string_view::npos) return std::nullopt;
    std::string_view rest = stat.substr(nameEnd + 1);
    std::vector<std::string_view> fields;
    // Index 0 is the file's field 3, so field n sits at index n - 3: ppid (4) is at 1 and
    // starttime (22) at 19. Nothing past that is needed, hence the stop at 20.
    while (!rest.empty() && fields.size() < 20) {
        const auto begin = rest.find_first_not_of(' ');
        if (begin == std::string_view::npos) break;
        rest.remove_prefix(begin);
        const auto end = rest.find(' ');
        fields.push_back(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    }
    // state, ppid, pgrp, session are fields 3 to 6 of the file; starttime is 22.
    if (fields.size() < 20 || fields[0].empty()) return std::nullopt;
    ProcessInfo info;
    info.pid = pid;
    // X marks a dead process, which counts as ended just like a zombie.
    info.zombie = fields[0] == "Z" || fields[0] == "X";
    if (!parseNumber(fields[1], info.ppid) || !parseNumber(fields[2], info.pgid) || !parseNumber(fields[3], info.sid) ||
        !parseNumber(fields[19], info.startTime))
        return std::nullopt;
    return info;
}

}  // namespace

std::optional<ProcessInfo> processInfo(int pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    const auto stat = readSmallFile(path.c_str());
    if (!stat) return std::nullopt;
    return parseStat(pid, *stat);
}

std::vector<ProcessInfo> processTable() {
    std::vector<ProcessInfo> table;
    const std::unique_ptr<DIR, int (*)(DIR*)> proc(::opendir("/proc"), &::closedir);
    if (!proc) return table;
    while (const dirent* entry = ::readdir(proc.get())) {
        int pid = 0;
        // Entries such as "self" or "meminfo" are not whole numbers and fall out here.
        if (!parseNumber(std::string_view(entry->d_name), pid) || pid <= 0) continue;
        if (auto info = processInfo(pid)) table.push_back(*info);
    }
    return table;
}

std::string bootId() {
    auto id = readSmallFile("/proc/sys/kernel/random/boot_id");
    if (!id) return {};
    while (!id->empty() && (id->back() == '\n' || id->back() == ' ')) id->pop_back();
    return *id;
}

}  // namespace lumra::platform
