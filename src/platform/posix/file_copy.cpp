/*
 * Copies a regular file into an already opened folder so that the final name appears only once the
 * copy is complete. The content goes to a randomly named temporary file in that folder, which then
 * gets the source's permissions and times, is flushed and closed, and is renamed to its final
 * name. A failure after the temporary file exists removes it again. Working relative to the
 * folder's descriptor keeps the target in place even if the folder's path changes meanwhile.
 */
#include "platform/file_copy.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os_error.h"
#include "platform/posix/unique_fd.h"
#include "platform/random_source.h"

namespace lumra::platform {
namespace {

// A separator or ".." would lead out of the folder, and an embedded NUL would cut the name short
// at c_str().
bool isSingleComponent(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// A new, empty file in `folder` that nobody else can have opened: created
// exclusively, under a random name, without following links.
Result<std::pair<UniqueFd, std::string>> createTemporary(int folder) {
    // Six random bytes give twelve hex digits, the byte 0xa7 becoming "a7". Only a name that
    // already exists is worth another try; other errors end the loop at once.
    for (int attempt = 0; attempt < 16; ++attempt) {
        auto random = randomBytes(6);
        if (!random) return fail(random.error());
        std::string name = ".lumra-copy-";
        for (unsigned char byte : random.value()) {
            name += "0123456789abcdef"[byte >> 4];
            name += "0123456789abcdef"[byte & 15];
        }
        UniqueFd file(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (file.valid()) return std::pair{std::move(file), std::move(name)};
        if (errno != EEXIST) return fail(osError(errno));
    }
    return fail(osError(EEXIST));
}

Status copyContent(int from, const UniqueFd& to) {
    std::array<char, 65536> buffer;
    while (true) {
        const auto n = ::read(from, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(osError(errno));
        }
        if (n == 0) return success();
        if (!to.writeAll({buffer.data(), static_cast<std::size_t>(n)})) return fail(osError(errno));
    }
}

}  // namespace

Status copyFileInto(const std::string& source, const FolderHandle& folder, const std::string& name) {
    // A NUL in the source would make open() see a shorter path than the caller gave.
    if (!isSingleComponent(name) || source.find('\0') != std::string::npos) return fail(osError(EINVAL));

    // Non-blocking, so that a named pipe cannot hold the open until a writer
    // comes; such a source is refused just below.
    UniqueFd from(::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!from.valid()) return fail(osError(errno));
    // Asking the open descriptor rather than the path ensures that the type, mode and times belong
    // to the very file being read.
    struct stat info {};
    if (::fstat(from.get(), &info) != 0) return fail(osError(errno));
    if (S_ISDIR(info.st_mode)) return fail(osError(EISDIR));
    if (!S_ISREG(info.st_mode)) return fail("the source is not a regular file");

    auto created = createTemporary(folder.native());
    if (!created) return fail(created.error());
    auto& to = created.value().first;
    const std::string& tempName = created.value().second;
    // The message is built from errno before this runs, so unlinkat cannot change the reported
    // error.
    auto abandon = [&](const std::string& message) {
        ::unlinkat(folder.native(), tempName.c_str(), 0);
        return fail(message);
    };

    if (auto copied = copyContent(from.get(), to); !copied) return abandon(copied.error());
    const timespec times[2] = {info.st_atim, info.st_mtim};
    // The mask drops the set-user-ID, set-group-ID and sticky bits: 04755 becomes 0755. The times
    // are set after the content because writing changes the modification time, and fsync comes
    // last so that it covers all of it.
    if (::fchmod(to.get(), info.st_mode & 0777) != 0 || ::futimens(to.get(), times) != 0 || ::fsync(to.get()) != 0)
        return abandon(osError(errno));
    if (to.closeAndCheck() != 0) return abandon(osError(errno));
    // Both names are in the same folder, so the rename replaces an existing file in one step.
    if (::renameat(folder.native(), tempName.c_str(), folder.native(), name.c_str()) != 0)
        return abandon(osError(errno));
    return success();
}

}  // namespace lumra::platform
