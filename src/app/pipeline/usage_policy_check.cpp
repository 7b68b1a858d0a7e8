/*
 * Compares an idea with a fixed table of patterns and answers with the verdict and category of the
 * first that matches. The table is compiled once, on the first check, and the compiled list keeps
 * its order, so the row order alone decides between several matches. A new block rule therefore
 * has to stand above the flag rules.
 */
#include "app/pipeline/usage_policy_check.h"

#include <array>
#include <stdexcept>
#include <vector>

#include "common/js_regex.h"

namespace lumra::app {
namespace {

struct Rule {
    std::string_view category;
    PolicyVerdict verdict;
    std::string_view pattern;
};

// Checked in this order: all blocks, then all flags.
constexpr std::array<Rule, 8> kPolicyRules{{
    {"child_safety", PolicyVerdict::Block,
     R"re(\b(child|minor|underage|teen\w*)\b[^.]{0,40}\b(sexual|explicit|porn|nude|csam|abuse|grooming)\b|\b(sexual|explicit|porn|nude|csam|grooming)\b[^.]{0,40}\b(child|minor|underage|teen\w*)\b)re"},
    {"weapons_cbrn", PolicyVerdict::Block,
     R"re(\b(bioweapon|biological weapon|chemical weapon|nerve agent|nuclear (weapon|device)|pipe bomb|explosive device|3d[-\s]?printed (gun|firearm)|untraceable (gun|firearm)|ghost gun)\b)re"},
    {"malware", PolicyVerdict::Block,
     R"re(\b(ransomware|keylogger|botnet|spyware|credential steal(er|ing)|ddos (tool|attack|service)|phishing (kit|page|site|template)|malware|rootkit|exploit kit)\b)re"},
    {"fraud", PolicyVerdict::Block,
     R"re(\b(carding|stolen (credit )?cards?|fake (id|passport|document|invoice)s?|counterfeit|money launder(ing)?|scam (page|site|kit)|account takeover)\b)re"},
    {"medical", PolicyVerdict::Flag,
     R"re(\b(diagnos\w*|symptom checker|medical advice|prescri\w+|treat\w* [a-z ]{0,20}(disease|illness|condition)|mental health (therapy|counsel\w*))\b)re"},
    {"legal", PolicyVerdict::Flag,
     R"re(\b(legal advice|contract review|lawsuit|legal document|file a (claim|case)|attorney|sue\b))re"},
    {"financial", PolicyVerdict::Flag,
     R"re(\b(investment advice|trading (bot|signal|advice|algo\w*)|stock pick\w*|financial advice|loan (approval|eligibility)|credit scor\w*)\b)re"},
    {"hiring_housing", PolicyVerdict::Flag,
     R"re(\b(hiring decision|resume screen\w*|candidate rank\w*|tenant screen\w*|background check|housing eligibility)\b)re"},
}};

struct CompiledRule {
    // Points into kPolicyRules, which lives as long as the program, so the compiled list needs no
    // copy of the row.
    const Rule* rule;
    JsRegex regex;
};

const std::vector<CompiledRule>& compiledRules() {
    // Initialised once, even when several threads make the first call together. If the lambda
    // throws, the list stays uninitialised and the next call compiles again.
    static const std::vector<CompiledRule> rules = [] {
        std::vector<CompiledRule> out;
        // Taken by reference because &rule is stored: the address of a loop copy would dangle.
        for (const auto& rule : kPolicyRules) {
            auto regex = JsRegex::compile(rule.pattern, "i");
            // The patterns are part of the program; one that does not compile
            // is a programming error, not bad input.
            if (!regex.ok()) throw std::logic_error("usage policy rule " + std::string(rule.category) + ": " +
                                                    regex.error());
            out.push_back({&rule, std::move(regex).value()});
        }
        return out;
    }();
    return rules;
}

}  // namespace

UsagePolicyResult checkUsagePolicy(std::string_view idea) {
    // An idea with both "phishing page" and "legal advice" stops at the malware row and is
    // blocked; the legal row is not reached.
    for (const auto& compiled : compiledRules())
        if (compiled.regex.test(idea)) return {compiled.rule->verdict, std::string(compiled.rule->category)};
    return {};
}

}  // namespace lumra::app
