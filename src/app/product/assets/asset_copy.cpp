#include "app/product/assets/asset_copy.h"

#include <set>
#include <system_error>

#include "app/product/assets/asset_names.h"

namespace lumra::app {

namespace {

namespace fs = std::filesystem;

// public/assets below the product folder, each missing part created on its
// own. A part that is a link stops the creation: mkdir below it would write
// wherever it leads.
Result<fs::path> assetFolder(const fs::path& productDir) {
    fs::path folder = productDir;
    for (const char* part : {"public", "assets"}) {
        folder /= part;
        std::error_code error;
        const auto status = fs::symlink_status(folder, error);
        if (status.type() == fs::file_type::symlink) break;
        if (status.type() == fs::file_type::directory) continue;
        if (status.type() != fs::file_type::not_found || !fs::create_directory(folder, error) || error)
            return fail("could not create the folder '" + folder.string() + "'" +
                        (error ? ": " + error.message() : ": another file has its name"));
    }
    return productDir / "public" / "assets";
}

// The names already in `folder`; none when it cannot be read.
std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
        names.insert(entry->path().filename().string());
    return names;
}

}  // namespace

AddedAssets addAssets(const fs::path& productDir, const std::vector<std::string>& picked, const AssetCopier& copy) {
    AddedAssets added;
    const auto folder = assetFolder(productDir);
    if (!folder) {
        added.error = folder.error();
        return added;
    }
    std::set<std::string> taken = namesIn(folder.value());
    for (const auto& source : picked) {
        const auto name = claimAssetName(source, taken);
        if (const auto copied = copy(source, (folder.value() / name).string()); !copied) {
            added.error = "could not copy '" + source + "': " + copied.error();
            return added;
        }
        added.references.push_back(assetReference(name));
    }
    return added;
}

}  // namespace lumra::app
