// JSON reading of the faults object, shared by the scenario reader.
#pragma once

#include "Faults.h"

#include <nlohmann/json.hpp>

namespace ZemSim {

// Throws std::runtime_error with a readable message on a bad key or value.
Faults FaultsFromJson(const nlohmann::json& j);

} // namespace ZemSim
