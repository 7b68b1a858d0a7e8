#include "app/publish/source_archive.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace lumra::app {

namespace {

namespace fs = std::filesystem;

constexpr zip_uint32_t kDeflateLevel = 6;

struct SourceFree {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using SourceHandle = std::unique_ptr<zip_source_t, SourceFree>;

// Copies the finished archive from `buffer` into the open file `fd`, piece
// by piece, so the archive is never held twice. Answers the system's or
// libzip's text on failure, "" on success.
std::string copyArchive(zip_source_t* buffer, int fd) {
    if (zip_source_open(buffer) < 0) return zip_error_strerror(zip_source_error(buffer));
    std::string failure;
    std::array<char, 64 * 1024> chunk{};
    zip_int64_t got = 0;
    while (failure.empty() && (got = zip_source_read(buffer, chunk.data(), chunk.size())) > 0) {
        for (zip_int64_t done = 0; done < got;) {
            const ssize_t n = ::write(fd, chunk.data() + done, static_cast<std::size_t>(got - done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                failure = std::strerror(errno);
                break;
            }
            done += n;
        }
    }
    if (failure.empty() && got < 0) failure = zip_error_strerror(zip_source_error(buffer));
    zip_source_close(buffer);
    return failure;
}

// Deflates every file into an archive held in memory. A file is read while
// the archive is closed, at most as many bytes as were counted for it, so a
// file that grew since cannot push the archive past its limit.
Result<SourceHandle> buildArchive(const std::vector<SourceFile>& files) {
    zip_error_t error;
    zip_error_init(&error);
    SourceHandle buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!buffer) return fail("cannot start the archive: " + std::string(zip_error_strerror(&error)));
    zip_t* archive = zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error);
    if (!archive) {
        const std::string message = zip_error_strerror(&error);
        zip_error_fini(&error);
        return fail("cannot start the archive: " + message);
    }
    // The archive gives the buffer back on closing; keep it for reading.
    zip_source_keep(buffer.get());
    for (const auto& file : files) {
        // A length of 0 would mean the whole file to libzip.
        zip_source_t* source =
            file.size == 0 ? zip_source_buffer(archive, nullptr, 0, 0)
                           : zip_source_file(archive, file.path.c_str(), 0, static_cast<zip_int64_t>(file.size));
        const zip_int64_t index = source ? zip_file_add(archive, file.relative.c_str(), source, 0) : -1;
        const bool added = index >= 0 && zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                                                  ZIP_CM_DEFLATE, kDeflateLevel) == 0;
        if (!added) {
            if (source && index < 0) zip_source_free(source);
            const std::string message = "cannot add " + file.relative + ": " + zip_strerror(archive);
            zip_discard(archive);
            return fail(message);
        }
    }
    if (zip_close(archive) < 0) {
        const std::string message = "cannot pack the source: " + std::string(zip_strerror(archive));
        zip_discard(archive);
        return fail(message);
    }
    return buffer;
}

// Writes the archive in `buffer` to a new temporary file in `folder` and
// renames it over `name`; on any failure the temporary file is removed.
Status writeInPlace(const fs::path& folder, const std::string& name, zip_source_t* buffer) {
    // Named like an archive, so a file left by a crash is never packed.
    const std::string suffix = "-" + name;
    std::string temporary = (folder / (".XXXXXX" + suffix)).string();
    const int fd = mkstemps(temporary.data(), static_cast<int>(suffix.size()));
    if (fd < 0) return fail("cannot write into the product folder: " + std::string(std::strerror(errno)));
    std::string failure = copyArchive(buffer, fd);
    if (failure.empty() && (::fchmod(fd, 0644) != 0 || ::fsync(fd) != 0)) failure = std::strerror(errno);
    if (::close(fd) != 0 && failure.empty()) failure = std::strerror(errno);
    if (failure.empty() && std::rename(temporary.c_str(), (folder / name).c_str()) != 0)
        failure = std::strerror(errno);
    if (failure.empty()) return success();
    ::unlink(temporary.c_str());
    return fail("cannot write " + name + ": " + failure);
}

}  // namespace

Result<fs::path> writeSourceArchive(const std::string& productFolder) {
    const auto files = sourceFiles(productFolder);
    if (!files.ok()) return fail(files.error());
    const auto archive = buildArchive(files.value());
    if (!archive.ok()) return fail(archive.error());
    const std::string name = sourceArchiveName(productFolder);
    if (const auto written = writeInPlace(productFolder, name, archive.value().get()); !written.ok())
        return fail(written.error());
    return fs::path(productFolder) / name;
}

}  // namespace lumra::app
