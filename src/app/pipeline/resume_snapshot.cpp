/*
 * Saves the state of a build as one JSON record and rebuilds a state from it. snapshotJson() and
 * stateOf() are the two halves of the format and must name the same members. Reading goes from the
 * store through a parse that does not throw and a check of the three required texts to stateOf(),
 * where the other members are read one by one, so a bad one costs only itself. Errors returned by
 * the store end as a diagnostic and are not passed to the caller.
 */
#include "app/pipeline/resume_snapshot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "app/foundation/diagnostics.h"
#include "common/json_text.h"

namespace lumra::app {
namespace {

bool isSet(const std::optional<std::string>& text) { return text && !text->empty(); }

Json snapshotJson(const PipelineState& state) {
    // Stays null when there is no result; readScaffold() takes anything but an object as none, so
    // the absence survives the round trip.
    Json scaffold = nullptr;
    if (state.scaffoldResult) scaffold = {{"text", state.scaffoldResult->text}, {"costUsd", state.scaffoldResult->costUsd}};
    return {
        {"idea", state.idea},
        {"spec", orNull(state.spec)},
        {"projectDir", orNull(state.projectDir)},
        {"projectType", orNull(state.projectType)},
        {"buildQuality", enumName(state.buildQuality)},
        {"plan", state.plan},
        {"referenceImages", state.referenceImages},
        {"referenceUrl", state.referenceUrl},
        {"brandImages", state.brandImages},
        {"costUsd", state.costUsd},
        {"buildClientId", orNull(state.buildClientId)},
        {"backendProvisioned", state.backendProvisioned},
        {"scaffold", std::move(scaffold)},
        {"scaffoldPartial", state.scaffoldPartial},
        {"scaffoldCostUsd", state.scaffoldCostUsd},
        {"scaffoldPasses", state.scaffoldPasses},
        {"migrationsApplied", state.migrationsApplied},
        {"buildModel", orNull(state.buildModel)},
        {"hasBackend", state.hasBackend},
        {"hasStorage", state.hasStorage},
        {"hasPayments", state.hasPayments},
        {"isPwa", state.isPwa},
        {"isMultiplayer", state.isMultiplayer},
        {"isAdmin", state.isAdmin},
    };
}

// A text member that must be there and not empty.
std::optional<std::string> requiredText(const Json& object, std::string_view name) {
    std::optional<std::string> text;
    // A missing member leaves `text` unset, so it fails the same test as an empty string.
    readMember(object, name, text);
    if (!isSet(text)) return std::nullopt;
    return text;
}

// Money and counts are never negative; a negative value would widen the budget.
void readAmount(const Json& object, std::string_view name, double& field) {
    // The -1 marks a value that was not read: it fails the test below, so `field` keeps what it
    // held. The finite test also stops infinity, which would pass the sign test.
    double value = -1;
    readMember(object, name, value);
    if (value >= 0 && std::isfinite(value)) field = value;
}

void readCount(const Json& object, std::string_view name, int& field) {
    // Read as 64 bits so that a number too large for int can be seen and refused: with a 32-bit
    // int, 2147483648 leaves `field` as it was instead of being narrowed.
    std::int64_t value = -1;
    readMember(object, name, value);
    if (value >= 0 && value <= std::numeric_limits<int>::max()) field = static_cast<int>(value);
}

// Without a string under "text" there is no result at all, while an unusable cost only leaves the
// cost at its default.
std::optional<ScaffoldResult> readScaffold(const Json& object) {
    const auto found = object.find("scaffold");
    if (found == object.end() || !found->is_object()) return std::nullopt;
    const auto text = found->find("text");
    if (text == found->end() || !text->is_string()) return std::nullopt;
    ScaffoldResult scaffold{text->get<std::string>()};
    readAmount(*found, "costUsd", scaffold.costUsd);
    return scaffold;
}

PipelineState stateOf(const Json& record, std::string projectDir, std::string spec, std::string buildClientId) {
    PipelineState state;
    state.projectDir = std::move(projectDir);
    state.spec = std::move(spec);
    state.buildClientId = std::move(buildClientId);
    readMember(record, "idea", state.idea);
    readMember(record, "projectType", state.projectType);
    readMember(record, "buildQuality", state.buildQuality);
    readMember(record, "plan", state.plan);
    readMember(record, "referenceImages", state.referenceImages);
    readMember(record, "referenceUrl", state.referenceUrl);
    readMember(record, "brandImages", state.brandImages);
    readAmount(record, "costUsd", state.costUsd);
    readMember(record, "backendProvisioned", state.backendProvisioned);
    state.scaffoldResult = readScaffold(record);
    readMember(record, "scaffoldPartial", state.scaffoldPartial);
    readAmount(record, "scaffoldCostUsd", state.scaffoldCostUsd);
    readCount(record, "scaffoldPasses", state.scaffoldPasses);
    readMember(record, "migrationsApplied", state.migrationsApplied);
    readMember(record, "buildModel", state.buildModel);
    // An empty name would still count as a chosen model, since the optional is set; after the
    // reset it reads like a missing one.
    if (state.buildModel && state.buildModel->empty()) state.buildModel.reset();
    readMember(record, "hasBackend", state.hasBackend);
    readMember(record, "hasStorage", state.hasStorage);
    readMember(record, "hasPayments", state.hasPayments);
    readMember(record, "isPwa", state.isPwa);
    readMember(record, "isMultiplayer", state.isMultiplayer);
    readMember(record, "isAdmin", state.isAdmin);
    return state;
}

void report(const std::string& what) { diagnose("[lumra] " + std::string(ResumeSnapshot::kKey) + ": " + what); }

}  // namespace

void ResumeSnapshot::write(const PipelineState& state) {
    // Returning here does not clear an earlier record, which stays in the store until a later
    // write or remove().
    if (!isSet(state.projectDir) || !isSet(state.spec) || !isSet(state.buildClientId)) return;
    // Agent text may hold broken UTF-8; it is stored repaired rather than lost.
    const auto text = jsonText(snapshotJson(state));
    if (auto written = database_.set(kKey, text); !written.ok()) report("not written: " + written.error());
}

std::optional<PipelineState> ResumeSnapshot::read() const {
    const auto stored = database_.get(kKey);
    if (!stored.ok()) {
        report("not read: " + stored.error());
        return std::nullopt;
    }
    // Nothing stored is not a failure and stays silent, unlike the store error above.
    if (!stored.value()) return std::nullopt;
    // The final false turns off exceptions: broken text parses to a discarded value, which is not
    // an object, so it takes the same way out as a valid [] or 5.
    const Json record = Json::parse(*stored.value(), nullptr, false);
    if (!record.is_object()) {
        report("the record is not a JSON object; no build to resume");
        return std::nullopt;
    }
    auto projectDir = requiredText(record, "projectDir");
    auto spec = requiredText(record, "spec");
    auto buildClientId = requiredText(record, "buildClientId");
    if (!projectDir || !spec || !buildClientId) {
        report("the record lacks its folder, specification or client id; no build to resume");
        return std::nullopt;
    }
    return stateOf(record, std::move(*projectDir), std::move(*spec), std::move(*buildClientId));
}

void ResumeSnapshot::remove() {
    if (auto removed = database_.remove(kKey); !removed.ok()) report("not deleted: " + removed.error());
}

}  // namespace lumra::app
