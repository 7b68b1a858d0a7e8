#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "app/backend/backend_context.h"
#include "common/enum_names.h"
#include "common/result.h"

namespace lumra::app {

// How long the service may take to gather a product's data.
inline constexpr std::chrono::milliseconds kDataExportTimeout{180000};

// The codes a data download fails with; a status the service answers with
// otherwise becomes kDataExportFailedPrefix and its digits.
inline constexpr std::string_view kDataExportSigninRequired = "signin-required";
inline constexpr std::string_view kDataExportTimedOut = "data-export-failed-timeout";
inline constexpr std::string_view kDataExportBadShape = "data-export-failed-shape";
inline constexpr std::string_view kDataExportFailedPrefix = "data-export-failed-";
inline constexpr std::string_view kDataExportNoBackend = "no-backend";
inline constexpr std::string_view kDataExportTooLarge = "too-large";

// The name the data is saved under: "lumra-veri-" and the UTC date and time
// of `nowMs` (milliseconds since the epoch) as YYYY-MM-DD-HHMM, then ".json".
std::string dataExportFileName(std::int64_t nowMs);

// Asks the service for the data of `clientId`'s backend and writes the file
// it answers into `productFolder` under dataExportFileName(nowMs), whole or
// not at all. Answers the path written, or one of the codes above (a JSON
// answer names kDataExportNoBackend or kDataExportTooLarge in its `reason`);
// a file that cannot be written fails with the write's own text.
Result<std::string> downloadProductData(const BackendContext& context, std::string_view clientId,
                                        const std::string& productFolder, std::int64_t nowMs);

enum class DataDownloadTone { Positive, Muted, Danger };

// The line shown under the download button: a text key of the view's bundles
// and its colour. Reasons that are no fault of the user's (nothing stored, too
// much, asked a moment ago) are muted; the rest are shown as errors.
struct DataDownloadNotice {
    std::string_view textKey;
    DataDownloadTone tone = DataDownloadTone::Danger;
};

inline constexpr DataDownloadNotice kDataDownloaded{"build.source.dataDownloaded", DataDownloadTone::Positive};

// The notice for a download that failed with `code`.
DataDownloadNotice dataDownloadFailureNotice(std::string_view code);

}  // namespace lumra::app

namespace lumra {

template <>
struct EnumNames<app::DataDownloadTone> {
    static constexpr std::array<std::pair<app::DataDownloadTone, std::string_view>, 3> table{
        {{app::DataDownloadTone::Positive, "positive"},
         {app::DataDownloadTone::Muted, "muted"},
         {app::DataDownloadTone::Danger, "danger"}}};
};

}  // namespace lumra
