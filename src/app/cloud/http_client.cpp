#include "app/cloud/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string_view>

#include "common/ascii_case.h"

namespace lumra::app {
namespace {

// An answer larger than this is refused rather than held in memory; no
// answer of the cloud service comes near it.
constexpr std::size_t kMaxBodyBytes = 16 * 1024 * 1024;

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw std::runtime_error("libcurl could not be initialised");
    });
}

struct Received {
    HttpResponse response;
    bool tooLarge = false;
};

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* target) {
    auto& received = *static_cast<Received*>(target);
    const std::size_t length = size * count;
    if (received.response.body.size() + length > kMaxBodyBytes) {
        received.tooLarge = true;
        return 0;
    }
    received.response.body.append(data, length);
    return length;
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* target) {
    auto& headers = static_cast<Received*>(target)->response.headers;
    const std::size_t length = size * count;
    const std::string_view line(data, length);
    // A status line starts the headers of every answer (also interim ones),
    // so only the final answer's headers remain.
    if (line.starts_with("HTTP/")) headers.clear();
    const auto colon = line.find(':');
    if (colon != std::string_view::npos)
        headers.emplace_back(asciiLower(trimmed(line.substr(0, colon))), std::string(trimmed(line.substr(colon + 1))));
    return length;
}

TransportFailure failureOf(CURLcode code) {
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT: return TransportFailure::TimedOut;
        case CURLE_COULDNT_CONNECT: return TransportFailure::ConnectionRefused;
        case CURLE_COULDNT_RESOLVE_HOST: return TransportFailure::NameNotResolved;
        default: return TransportFailure::Other;
    }
}

// The address without its query and fragment, for error texts.
std::string_view withoutQuery(std::string_view url) { return url.substr(0, url.find_first_of("?#")); }

TransportError transportError(const HttpRequest& request, TransportFailure failure, std::string_view cause) {
    return {failure, request.method + " " + std::string(withoutQuery(request.url)) + ": " + std::string(cause)};
}

// Aborts a transfer once the client has been cancelled.
int onProgress(void* cancelled, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(cancelled)->load() ? 1 : 0;
}

}  // namespace

HttpClient::HttpClient() { initialiseCurlOnce(); }

HttpResult HttpClient::send(const HttpRequest& request) const {
    EasyHandle handle(curl_easy_init());
    if (!handle) return transportError(request, TransportFailure::Other, "no transfer could be set up");
    CURL* curl = handle.get();

    HeaderList headers;
    for (const auto& [name, value] : request.headers) {
        // A line break would start a header of the value's choosing; the
        // value itself may be a secret, so only the name is reported.
        if ((name + value).find_first_of("\r\n") != std::string::npos)
            return transportError(request, TransportFailure::Other, "the header \"" + name + "\" contains a line break");
        const std::string line = name + ": " + value;
        curl_slist* appended = curl_slist_append(headers.get(), line.c_str());
        if (!appended) return transportError(request, TransportFailure::Other, "out of memory");
        static_cast<void>(headers.release());
        headers.reset(appended);
    }

    Received received;
    char detail[CURL_ERROR_SIZE] = {};
    const long timeoutMs = static_cast<long>(std::max<std::chrono::milliseconds::rep>(1, request.timeout.count()));

    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    if (request.method == "HEAD") curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    // A body-carrying method is sent with its length even when it is empty;
    // without one a server may wait for a body until the connection closes.
    const bool carriesBody = request.method == "POST" || request.method == "PUT" || request.method == "PATCH";
    if (carriesBody || !request.body.empty()) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    // Signals cannot be used for time-outs from several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &received);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &cancelled_);

    if (cancelled_) return transportError(request, TransportFailure::Other, "the application is closing");
    const CURLcode code = curl_easy_perform(curl);
    if (received.tooLarge)
        return transportError(request, TransportFailure::Other,
                              "the answer is larger than " + std::to_string(kMaxBodyBytes) + " bytes");
    if (code != CURLE_OK) return transportError(request, failureOf(code), detail[0] ? detail : curl_easy_strerror(code));
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &received.response.status);
    return std::move(received.response);
}

}  // namespace lumra::app
