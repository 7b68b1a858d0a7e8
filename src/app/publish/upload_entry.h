#pragma once

#include <string>

namespace lumra::app {

// One file of a product's built `dist` folder as the upload carries it.
struct UploadEntry {
    std::string path;           // relative to `dist`, "/"-separated
    std::string contentBase64;  // the file's bytes in standard Base64
    bool operator==(const UploadEntry&) const = default;
};

}  // namespace lumra::app
