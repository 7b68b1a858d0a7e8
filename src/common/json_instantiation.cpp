/*
 * Holds the one explicit instantiation that the header's extern declaration refers to.
 */
#include "common/json_instantiation.h"

template class nlohmann::basic_json<>;
