#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "common/result.h"

namespace lumra::platform {

// Small files that only their owner may read, kept in a folder that is
// already private. Errors are the system's text and never contain the content.

// The whole content of `folder/name`, or none when the file does not exist.
Result<std::optional<std::string>> readPrivateFile(const std::filesystem::path& folder, const std::string& name);

// Replaces `folder/name` with `content` all at once: the content goes into a
// temporary file ".<name>.XXXXXX" beside it, created with mode 0600, flushed
// to disk and renamed over the old file. A crash at any point leaves either
// the old or the new content under `name`.
Status writePrivateFile(const std::filesystem::path& folder, const std::string& name, const std::string& content);

// Removes `folder/name` and any temporary file an interrupted write left
// behind. A missing file counts as removed.
Status removePrivateFile(const std::filesystem::path& folder, const std::string& name);

}  // namespace lumra::platform
