/*
 * Decides what the publish block shows for the open product and writes it as JSON. publishBlock()
 * picks one of three branches: a publish is running, one finished with an address in the pipeline
 * state, or neither, where the registry record supplies the address. toJson() relies on the fields
 * those branches leave unset and writes null for them. longDate() serves the hosting hint, giving
 * a date in words in the interface language.
 */
#include "app/product/screen/publish_block.h"

#include <array>
#include <charconv>

#include "app/cloud/url_encoding.h"
#include "app/product/errors/classify_error.h"

namespace lumra::app {

namespace {

// The whole text must be a number: "07" gives 7, while "", "7x" and a value too big for int give
// -1. A minus sign is accepted, so callers still have to check the range.
int number(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : -1;
}

}  // namespace

// "2025-03-07T10:00" becomes "March 7, 2025" for "en" and "7 Mart 2025" for any other language.
// Text that does not read as a date comes back unchanged.
std::string longDate(std::string_view isoDate, std::string_view language) {
    static constexpr std::array<std::string_view, 12> kTurkish{"Ocak",    "Şubat", "Mart",   "Nisan",
                                                               "Mayıs",   "Haziran", "Temmuz", "Ağustos",
                                                               "Eylül",   "Ekim",  "Kasım",  "Aralık"};
    static constexpr std::array<std::string_view, 12> kEnglish{"January", "February", "March",     "April",
                                                               "May",     "June",     "July",      "August",
                                                               "September", "October", "November", "December"};
    // The length check comes first: it keeps the indexing and the three substr() calls below
    // within the text. Anything after the tenth character is ignored.
    if (isoDate.size() < 10 || isoDate[4] != '-' || isoDate[7] != '-') return std::string(isoDate);
    const int year = number(isoDate.substr(0, 4));
    const int month = number(isoDate.substr(5, 2));
    const int day = number(isoDate.substr(8, 2));
    if (year < 0 || month < 1 || month > 12 || day < 1 || day > 31) return std::string(isoDate);
    const auto index = static_cast<std::size_t>(month - 1);
    if (language == "en")
        return std::string(kEnglish[index]) + " " + std::to_string(day) + ", " + std::to_string(year);
    return std::to_string(day) + " " + std::string(kTurkish[index]) + " " + std::to_string(year);
}

std::optional<PublishBlock> publishBlock(const PublishBlockInputs& inputs) {
    const auto& state = inputs.pipeline;
    // The block needs an account, a project directory and a product id; the id is dereferenced
    // just below.
    if (!inputs.signedIn || !state.projectDir || !state.currentProjectId) return std::nullopt;
    PublishBlock block;
    block.productId = *state.currentProjectId;
    block.hostingDomain = std::string(inputs.hostingDomain);
    block.suggestion = std::string(inputs.suggestion);
    block.gate = state.shipGateAsk;
    // The review summary explains only the Security gate, and toJson() writes the detail for that
    // gate alone.
    if (block.gate == ShipGate::Security && state.reviewResult) block.gateDetail = state.reviewResult->summary;

    const auto recorded = inputs.record ? inputs.record->deployUrl : std::nullopt;
    // A running publish is tested first, so an address left from an earlier publish does not show
    // as Live meanwhile. This branch sets no address.
    if (publishing(state)) {
        block.mode = PublishMode::Working;
        block.workingSince = state.deployStartedAt;
        block.uploading = state.deployStatus == DeployStatus::Uploading;
    } else if (state.deployStatus == DeployStatus::Done && state.deployUrl) {
        block.mode = PublishMode::Live;
        block.liveUrl = state.deployUrl;
        block.warning = state.deployWarning;
        if (const auto& hosting = state.hostingStatus) {
            // Stays unset without a hosting status, which lets toJson() tell "not known" from "not
            // active".
            block.hostingActive = hosting->status == "active";
            if (hosting->suspended)
                block.hostingHint = HostingHint::Suspended;
            else if (hosting->gift && hosting->freeUntil) {
                // Reached only when hosting is not suspended, since suspension outranks the gift.
                // A gift without an end date gets no hint, as there would be no date to show.
                block.hostingHint = HostingHint::Gift;
                block.giftUntil = longDate(*hosting->freeUntil, inputs.language);
            }
        }
    } else {
        // Also reached when the status is Done but the state has no address. "ship-required" wins
        // over a recorded address for the mode, yet that address is still shown; with neither, the
        // mode keeps its default.
        if (state.deployError == "ship-required")
            block.mode = PublishMode::ShipRequired;
        else if (recorded)
            block.mode = PublishMode::Republish;
        block.liveUrl = recorded;
        block.stale = inputs.record && inputs.record->deployStale;
        // Both are needed: an error text kept under another status is not shown.
        if (state.deployStatus == DeployStatus::Error && state.deployError)
            block.error = errorMessage(*state.deployError, inputs.language, inputs.mode);
    }
    // Done after the branches because two of them can set the address, from the state or from the
    // record.
    if (block.liveUrl) block.liveHost = hostOfUrl(*block.liveUrl);
    return block;
}

Json toJson(const PublishBlock& block) {
    Json gate = nullptr;
    if (block.gate) {
        gate = {{"kind", enumName(*block.gate)}};
        if (*block.gate == ShipGate::Security) gate["detail"] = block.gateDetail;
    }
    Json working = nullptr;
    if (block.mode == PublishMode::Working)
        working = {{"phase", block.uploading ? "uploading" : "building"}, {"startedAt", orNull(block.workingSince)}};
    Json hosting = nullptr;
    // Three outcomes: null when the hosting state is not known, "active" alone, or "keepLive" with
    // the hint. A hint set while hosting is active is therefore not sent.
    if (block.hostingActive)
        hosting = *block.hostingActive ? Json{{"kind", "active"}}
                                       : Json{{"kind", "keepLive"},
                                              {"hint", enumName(block.hostingHint)},
                                              {"giftUntil", orNull(block.giftUntil)}};
    return {{"gate", std::move(gate)},
            {"mode", enumName(block.mode)},
            {"working", std::move(working)},
            {"liveUrl", orNull(block.liveUrl)},
            {"liveHost", orNull(block.liveHost)},
            {"stale", block.stale},
            {"error", orNull(block.error)},
            {"warning", orNull(block.warning)},
            {"hosting", std::move(hosting)},
            {"hostingDomain", block.hostingDomain},
            {"suggestion", block.suggestion},
            {"productId", block.productId}};
}

}  // namespace lumra::app
