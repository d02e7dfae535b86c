// What one update record holds. Shared, immutable, between copies of a record.
#pragma once

#include "FirmwareUpdate/FirmwareUpdateInfo.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace GenApi_3_2 {

struct CFirmwareUpdateInfo::Data {
    std::string gufPath;
    std::size_t positionInFile = 0;
    // One (key, chosen value) per distinct key, in order of first appearance.
    std::vector<std::pair<std::string, SLocalizedText>> infos;
    std::string procedureId;
    std::vector<SFirmwareUpdateCondition> conditions;
    std::shared_ptr<const SFirmwareUpdateProcedure> steps;
    SFirmwareUpdatePackageHash packageHash{};
};

} // namespace GenApi_3_2
