/*
 * Plays an agent that changes an already built product, one tool call per turn. changeTurn() cuts
 * the founder's request out of the prompt, picks a ChangeKind from the marker in it and answers
 * with the next tool step, or with a closing sentence once the steps are used up. Nothing is kept
 * between turns: the position comes from the tool results counted in the request, so the step list
 * has to come out in the same order each time it is rebuilt.
 */
#include "product_change.h"

#include <optional>
#include <utility>
#include <vector>

#include "model_messages.h"
#include "product_files.h"
#include "product_scenario.h"

namespace lumra::fakes {
namespace {

using nlohmann::json;

// One turn of the change run: what the agent says, and the tool call with the input that goes with
// it.
struct ToolStep {
    std::string note;
    std::string tool;
    json input;
};

// What the change adds to the schema, if anything.
struct Migration {
    // The path and the note are views and must point at static text, as the literals and constants
    // in migrationOf() do; only the content is owned.
    std::string_view path;
    std::string content;
    std::string_view note;
};

std::optional<Migration> migrationOf(ChangeKind kind) {
    switch (kind) {
    case ChangeKind::Table:
    // Loop must yield a migration, since changeTurn() dereferences the result for it without a
    // check.
    case ChangeKind::Loop:
        return Migration{kTasksMigrationPath, tasksMigration(), "Görev listesi için bir tablo ekliyorum."};
    case ChangeKind::Broken:
        return Migration{kBrokenMigrationPath, brokenMigration(), "Notları projelere bağlıyorum."};
    case ChangeKind::Edit: break;
    }
    // An empty result makes editSteps() leave the migration step out.
    return std::nullopt;
}

std::string_view changelogEntry(ChangeKind kind) {
    switch (kind) {
    case ChangeKind::Table: return "Karşılama başlığı yenilendi, görev listesi eklendi";
    case ChangeKind::Broken: return "Karşılama başlığı yenilendi, notlar projelere bağlandı";
    case ChangeKind::Edit:
    // Loop only completes the switch here: changeTurn() answers it before a step list is built.
    case ChangeKind::Loop: break;
    }
    return "Karşılama başlığı yenilendi";
}

// The founder reads this as the change's summary, in the prompt's language.
std::string summaryOf(ChangeKind kind, bool english) {
    switch (kind) {
    case ChangeKind::Table:
        return english ? "I refreshed the welcome heading and added a task list that each member sees only for "
                         "themselves."
                       : "Karşılama başlığını yeniledim ve her üyenin yalnızca kendisinin gördüğü bir görev listesi "
                         "ekledim.";
    case ChangeKind::Broken:
        return english ? "I refreshed the welcome heading and grouped every note under a project."
                       : "Karşılama başlığını yeniledim ve her notu bir projenin altında topladım.";
    case ChangeKind::Edit:
    case ChangeKind::Loop: break;
    }
    return english ? "I refreshed the welcome heading, so visitors are now greeted with a warmer message."
                   : "Karşılama başlığını yeniledim; ziyaretçiler artık daha sıcak bir mesajla karşılanıyor.";
}

// Like a real agent: each file is read before it is edited (the CLI refuses
// an edit of a file the run has not read), the schema change is a new
// migration, the product notes are rewritten and the changelog gets a line.
std::vector<ToolStep> editSteps(const json& request, std::string_view productMarker, ChangeKind kind) {
    const auto at = [&](std::string_view relative) { return productPath(request, relative); };
    std::vector<ToolStep> steps;
    // What the agent says as it reads and edits each file of headingEdits().
    constexpr std::array<std::pair<std::string_view, std::string_view>, 2> kEditNotes{{
        {"Sayfanın başlığına bakıyorum.", "Başlığı yeniliyorum."},
        {"Testin başlıktan ne beklediğine bakıyorum.", "Testi yeni başlığa göre güncelliyorum."},
    }};
    // Edits and notes pair up by index and the loop stops at the shorter list, so an edit added to
    // headingEdits() needs a note above or it is dropped without a word.
    const auto edits = headingEdits();
    for (std::size_t index = 0; index < edits.size() && index < kEditNotes.size(); ++index) {
        const auto& edit = edits[index];
        const auto& [reading, editing] = kEditNotes[index];
        steps.push_back({std::string(reading), "Read", {{"file_path", at(edit.path)}}});
        steps.push_back({std::string(editing),
                         "Edit",
                         {{"file_path", at(edit.path)}, {"old_string", edit.oldText}, {"new_string", edit.newText}}});
    }
    if (const auto migration = migrationOf(kind))
        steps.push_back({std::string(migration->note),
                         "Write",
                         {{"file_path", at(migration->path)}, {"content", migration->content}}});
    steps.push_back({"Ürün notlarını okuyorum.", "Read", {{"file_path", at("LUMRA-SPEC.md")}}});
    steps.push_back({"Ürün notlarını güncelliyorum.",
                     "Write",
                     {{"file_path", at("LUMRA-SPEC.md")},
                      {"content", changedSpecification(productMarker, kind == ChangeKind::Table)}}});
    std::string line = changelogLine(changelogEntry(kind));
    // changelogLine() ends in a newline and printf adds its own, so keeping both would leave an
    // empty line in the changelog.
    line.pop_back();
    // The single quotes keep the shell from splitting or expanding the line and the path, so
    // neither may hold a single quote itself. The append keeps earlier entries.
    steps.push_back({"Değişiklik günlüğüne bir satır ekliyorum.",
                     "Bash",
                     {{"command", "printf '%s\\n' '" + line + "' >> '" + at("LUMRA-CHANGELOG.md") + "'"},
                      {"description", "Record the change in the changelog"}}});
    return steps;
}

}  // namespace

ChangeAsked changeAskedIn(std::string_view prompt) {
    for (std::size_t language = 0; language < kChangeSentences.size(); ++language) {
        const auto& [opening, closing] = kChangeSentences[language];
        const auto start = prompt.find(opening);
        if (start == std::string_view::npos) continue;
        const auto begin = start + opening.size();
        const auto end = prompt.find(closing, begin);
        // The request is a view into the prompt, which must outlive it. Without the closing
        // sentence it runs to the end of the prompt.
        return {prompt.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin),
                language == 0};
    }
    // With neither opening found the request is empty and not English, so changeTurn() makes a
    // plain Edit with a Turkish summary.
    return {};
}

// The first match wins: a request carrying several markers is decided in the order Broken, Loop,
// Table.
ChangeKind changeKindOf(std::string_view request) {
    const auto carries = [&](std::string_view marker) { return request.find(marker) != std::string_view::npos; };
    if (carries(kChangeBrokenMarker)) return ChangeKind::Broken;
    if (carries(kChangeLoopMarker)) return ChangeKind::Loop;
    if (carries(kChangeTableMarker)) return ChangeKind::Table;
    return ChangeKind::Edit;
}

json changeTurn(const json& request, std::string_view prompt, std::string_view productMarker) {
    const ChangeAsked asked = changeAskedIn(prompt);
    const ChangeKind kind = changeKindOf(asked.request);
    if (kind == ChangeKind::Loop) {
        // The new migration first, then the very same write again and again
        // until the turns run out.
        const auto migration = migrationOf(kind);
        return toolMessage(request, std::string(migration->note), "Write",
                           {{"file_path", productPath(request, migration->path)}, {"content", migration->content}});
    }
    const auto steps = editSteps(request, productMarker, kind);
    // An Edit has 7 steps: two Read and Edit pairs, a Read and a Write of the notes, and the
    // changelog line. Counts 0 to 6 pick a step and 7 gives the summary; Table and Broken have 8
    // steps because of the migration.
    const auto turn = static_cast<std::size_t>(toolResultCount(request));
    if (turn >= steps.size()) return textMessage(request, summaryOf(kind, asked.english));
    const ToolStep& step = steps[turn];
    return toolMessage(request, step.note, step.tool, step.input);
}

}  // namespace lumra::fakes
