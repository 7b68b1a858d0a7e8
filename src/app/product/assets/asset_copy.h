#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"

namespace lumra::app {

// Copies the file `source` to the path `destination` inside the products
// root, or refuses with the reason. The host hands in its checked copy, which
// never writes outside the root nor through a link at the destination.
using AssetCopier = std::function<Status(const std::string& source, const std::string& destination)>;

// What adding images to a product did: the references of the copies made, in
// the order picked, and the first failure, after which nothing more was
// copied. The copies made before it stay where they are.
struct AddedAssets {
    std::vector<std::string> references;  // "/assets/<name>"
    std::optional<std::string> error;
};

// Copies the `picked` files into `productDir`/public/assets under names no
// file there and no earlier file of the batch has (claimAssetName), creating
// the missing folders first. A folder on the way that is a symbolic link is
// never created through: it is left to `copy` to accept or refuse what it
// leads to.
AddedAssets addAssets(const std::filesystem::path& productDir, const std::vector<std::string>& picked,
                      const AssetCopier& copy);

}  // namespace lumra::app
