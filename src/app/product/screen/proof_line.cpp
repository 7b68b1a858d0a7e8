/*
 * Turns the test result and the review verdict into the judgement, badges and notes of the product
 * screen. isProven() and reviewIsClean() hold the shared rules, and the other functions build on
 * them or read the state directly, so changing isProven() moves the proof case, the test badge and
 * the network invitation together. Nothing is stored here: each answer comes from the state passed
 * in.
 */
#include "app/product/screen/proof_line.h"

namespace lumra::app {

namespace {

bool reviewIs(const PipelineState& state, ReviewVerdict verdict) {
    return state.reviewResult && state.reviewResult->verdict == verdict;
}

}  // namespace

bool reviewIsClean(const PipelineState& state) { return reviewIs(state, ReviewVerdict::Clean); }

// A pass with a Hollow signal is not proof. An unset test status does not equal Pass, so untested
// products are not proven either.
bool isProven(const PipelineState& state) {
    return state.testStatus == TestStatus::Pass && state.regressionSignal != RegressionSignal::Hollow;
}

ProofCase proofCase(const PipelineState& state) {
    // Problems are checked first because they outrank proof: passing tests with a review that
    // found issues give Issue, although isProven() is true. Skipped tests without such a review
    // give Weak.
    if (state.testStatus == TestStatus::Fail || reviewIs(state, ReviewVerdict::Issues)) return ProofCase::Issue;
    return isProven(state) ? ProofCase::Proven : ProofCase::Weak;
}

std::string_view proofKicker(ProofCase proof) {
    switch (proof) {
    case ProofCase::Issue: return "build.done.proofKickerIssue";
    case ProofCase::Proven: return "build.done.proofKicker";
    case ProofCase::Weak: return "build.done.proofKickerWeak";
    }
    return "build.done.proofKickerWeak";
}

std::string_view proofHeading(ProofCase proof) {
    return proof == ProofCase::Issue ? "build.done.headingIssue" : "build.done.heading";
}

std::optional<Badge> testBadge(const PipelineState& state) {
    if (!state.testStatus) return std::nullopt;
    switch (*state.testStatus) {
    case TestStatus::Pass:
        // The tests did pass here, so a false isProven() can only mean a Hollow signal.
        if (!isProven(state)) return Badge{"build.test.hollow", Tone::Muted};
        return Badge{"build.test.pass", Tone::Positive};
    case TestStatus::Fail: return Badge{"build.test.fail", Tone::Warning};
    case TestStatus::Skipped: return Badge{"build.test.skipped", Tone::Muted};
    }
    return std::nullopt;
}

std::optional<Badge> reviewBadge(const PipelineState& state) {
    if (!state.reviewResult) return std::nullopt;
    switch (state.reviewResult->verdict) {
    case ReviewVerdict::Clean: return Badge{"build.review.clean", Tone::Positive};
    case ReviewVerdict::Issues: return Badge{"build.review.issues", Tone::Warning};
    case ReviewVerdict::Unknown: return Badge{"build.review.unknown", Tone::Muted};
    }
    return std::nullopt;
}

std::optional<std::string> reviewNote(const PipelineState& state) {
    // An Unknown verdict keeps its note as long as the summary has text; the empty check avoids a
    // blank line under the badge.
    if (!state.reviewResult || state.reviewResult->verdict == ReviewVerdict::Clean ||
        state.reviewResult->summary.empty())
        return std::nullopt;
    return state.reviewResult->summary;
}

bool showsEscalation(const PipelineState& state) { return state.testStatus == TestStatus::Fail; }

bool invitesToNetwork(const PipelineState& state, const SessionState& session) {
    // Stricter than ProofCase::Proven, which also allows a missing or Unknown review.
    return session.ecosystem && isProven(state) && reviewIsClean(state);
}

}  // namespace lumra::app
