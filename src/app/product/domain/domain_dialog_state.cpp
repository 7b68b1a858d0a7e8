/*
 * Builds the dialog's JSON for the view, naming the phase through the EnumNames table and leaving
 * out the product id.
 */
#include "app/product/domain/domain_dialog_state.h"

namespace lumra::app {

Json toJson(const DomainDialogState& state) {
    // Made an array at once, so that no records gives an empty array, not null.
    Json records = Json::array();
    for (const auto& record : state.records)
        records.push_back({{"type", record.type}, {"name", record.name}, {"value", record.value}});
    return {{"open", state.open},
            {"phase", enumName(state.phase)},
            {"domain", state.domain},
            {"records", std::move(records)},
            {"errorKey", orNull(state.errorKey)},
            {"error", orNull(state.error)},
            {"working", state.working}};
}

}  // namespace lumra::app
