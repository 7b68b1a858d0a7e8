#pragma once

#include <array>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace lumra::fakes {

// How a change prompt opens, and the sentence that follows the founder's
// request, in each interface language: the request stands between the two.
struct ChangeSentences {
    std::string_view opening;
    std::string_view closing;
};
inline constexpr std::array<ChangeSentences, 2> kChangeSentences{{
    {"There is already a working prototype in this directory. The founder wants this change:",
     "Apply this change to the existing code"},
    {"Bu klasörde zaten çalışan bir prototip var. Founder şu değişikliği istiyor:",
     "Bu değişikliği mevcut koda uygula"},
}};

// What the scripted agent does for a change, chosen by a marker in the
// founder's request (see product_scenario.h).
enum class ChangeKind { Edit, Table, Broken, Loop };

// The founder's request in a change prompt, and whether the prompt is the
// English one. The markers count only there: the current specification and
// the recent changes the prompt also carries may quote earlier requests.
struct ChangeAsked {
    std::string_view request;
    bool english = false;
};
ChangeAsked changeAskedIn(std::string_view prompt);

ChangeKind changeKindOf(std::string_view request);

// One turn of the change run on the product of `productMarker`.
nlohmann::json changeTurn(const nlohmann::json& request, std::string_view prompt, std::string_view productMarker);

}  // namespace lumra::fakes
