// The addresses the preview takes from its programs' output: the development
// server's local address and the edit proxy's announcement.

#include "app/product/preview/preview_address.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace lumra::test {
namespace {

// One printed line and the address it must yield; nullopt means that the line holds none.
struct AddressCase {
    std::string name;
    std::string line;
    std::optional<std::string> expected;
};

TEST(PreviewAddress, TheServersLocalAddressIsTakenWithoutColourCodesOrTrailingSlashes) {
    // One megabyte of filler, used once before and once after an address. Just the address in
    // front of it is found, which shows that the search of a long line is bounded.
    const std::string noise(1024 * 1024, 'x');
    const std::vector<AddressCase> cases{
        {"colour codes around the 5173 address, trailing slash",
         "  \x1b[32m\xe2\x9e\x9c\x1b[39m  \x1b[1mLocal\x1b[22m:   \x1b[36mhttp://localhost:\x1b[1m5173\x1b[22m/\x1b[39m",
         "http://localhost:5173"},
        {"only a network address", "  \xe2\x9e\x9c  Network: http://192.168.1.20:5173/", std::nullopt},
        {"127.0.0.1 with a path and several slashes", "ready at http://127.0.0.1:3000/app//", "http://127.0.0.1:3000/app"},
        {"https is taken as it is", "Local: https://localhost:8443/", "https://localhost:8443"},
        {"any case", "Listening on HTTP://LOCALHOST:4000", "HTTP://LOCALHOST:4000"},
        {"the address ends at a comma", "started server on http://localhost:3000, url: x", "http://localhost:3000"},
        {"no port", "see http://localhost/ now", "http://localhost"},
        {"damaged UTF-8 around it", "\xff\xfe Local: http://localhost:5173/ \xc3", "http://localhost:5173"},
        {"no address", "vite v6.0.0 building for development...", std::nullopt},
        {"an address after a megabyte of noise is not searched", noise + " http://localhost:5173", std::nullopt},
        {"an address before a megabyte of noise", "http://localhost:5173 " + noise, "http://localhost:5173"},
    };
    for (const auto& [name, line, expected] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(app::devServerAddress(line), expected);
    }
}

TEST(PreviewAddress, TheProxyAnnouncesItsOwnAddressOnly) {
    const std::vector<AddressCase> cases{
        {"announcement", "LUMRA_PROXY_URL=http://127.0.0.1:40123", "http://127.0.0.1:40123"},
        {"within a line, a path cut off", "[proxy] LUMRA_PROXY_URL=https://127.0.0.1:1/x y",
         "https://127.0.0.1:1"},
        {"empty announcement", "LUMRA_PROXY_URL=", std::nullopt},
        {"another scheme", "LUMRA_PROXY_URL=ftp://127.0.0.1:21", std::nullopt},
        {"anything else", "listening on http://127.0.0.1:40123", std::nullopt},
        {"lower case", "lumra_proxy_url=http://127.0.0.1:40123", std::nullopt},
    };
    for (const auto& [name, line, expected] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(app::proxyAnnouncement(line), expected);
    }
}

}  // namespace
}  // namespace lumra::test
