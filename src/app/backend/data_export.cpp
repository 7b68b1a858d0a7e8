/*
 * Asks the service for a product's data and saves the answer as a dated JSON file in the product's
 * folder, returning its path. Failures on the way to the answer become short codes, which a
 * separate function turns into a notice text and tone; a failed write passes on its own error.
 * Nothing is written until the answer has proved to be a file.
 */
#include "app/backend/data_export.h"

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/cloud/cloud_endpoints.h"
#include "app/cloud/cloud_headers.h"
#include "app/pipeline/gates/file_text.h"
#include "common/ascii_case.h"
#include "common/json_text.h"

namespace lumra::app {
namespace {

bool isFileAnswer(const HttpResponse& response) {
    const auto type = headerValue(response.headers, "content-type");
    // Searching within the header value lets parameters after the type, and any letter case, pass.
    return type && asciiLower(*type).find("octet-stream") != std::string::npos;
}

// Only the two known reasons are passed on; any other body, JSON or not, gives the bad-shape code.
std::string refusalOf(const std::string& body) {
    const auto answer = nlohmann::json::parse(body, nullptr, false);
    if (answer.is_object()) {
        const auto reason = answer.find("reason");
        if (reason != answer.end() && reason->is_string()) {
            const auto text = reason->get<std::string>();
            if (text == kDataExportNoBackend || text == kDataExportTooLarge) return text;
        }
    }
    return std::string(kDataExportBadShape);
}

}  // namespace

std::string dataExportFileName(std::int64_t nowMs) {
    using namespace std::chrono;
    // The time is read as UTC and cut to the minute, so 0 gives "lumra-veri-1970-01-01-0000.json"
    // and two exports within one minute share a name.
    const sys_time<milliseconds> now{milliseconds{nowMs}};
    const auto day = floor<days>(now);
    const year_month_day date{day};
    const hh_mm_ss time{floor<minutes>(now - day)};
    char name[48];
    std::snprintf(name, sizeof name, "lumra-veri-%04d-%02u-%02u-%02d%02d.json", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()));
    return name;
}

DataDownloadNotice dataDownloadFailureNotice(std::string_view code) {
    if (code == kDataExportNoBackend) return {"build.source.dataNone", DataDownloadTone::Muted};
    if (code == kDataExportTooLarge) return {"build.source.dataTooLarge", DataDownloadTone::Muted};
    if (code == "data-export-failed-429") return {"build.source.dataBusy", DataDownloadTone::Muted};
    if (code == kDataExportSigninRequired) return {"build.source.dataSignin", DataDownloadTone::Danger};
    // Codes not listed above, a failed write's error among them, end here.
    return {"build.source.dataError", DataDownloadTone::Danger};
}

Result<std::string> downloadProductData(const BackendContext& context, std::string_view clientId,
                                        const std::string& productFolder, std::int64_t nowMs) {
    auto headers = cloudJsonHeaders(context.lumraToken);
    if (!headers.ok()) return fail(std::string(kDataExportSigninRequired));
    const auto result = context.http.send({
        .method = "POST",
        .url = context.cloud.url(endpoints::kBackendExport),
        .headers = std::move(headers).value(),
        .body = jsonText(nlohmann::json{{"clientId", clientId}}),
        .timeout = kDataExportTimeout,
    });
    const auto* response = std::get_if<HttpResponse>(&result);
    // Any transport error gives this one code, whatever its cause.
    if (!response) return fail(std::string(kDataExportTimedOut));
    // Must come before the general check, which would turn a 401 into a numbered failure code.
    if (response->status == 401) return fail(std::string(kDataExportSigninRequired));
    if (!response->successful()) return fail(std::string(kDataExportFailedPrefix) + std::to_string(response->status));
    // A successful status may still carry a refusal as its body, so the content type decides.
    if (!isFileAnswer(*response)) return fail(refusalOf(response->body));

    const auto target = std::filesystem::path(productFolder) / dataExportFileName(nowMs);
    if (auto written = writeFileReplacing(target, response->body); !written) return fail(written.error());
    return target.string();
}

}  // namespace lumra::app
