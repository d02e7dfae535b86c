// What one update record holds. Shared, immutable, between copies of a record.
#pragma once

#include "FirmwareUpdate/FirmwareUpdateInfo.h"
#include "Regex.h"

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
    // Shared by every record read from the file in one go (never null for a read record).
    std::shared_ptr<Guf::MatchBudget> matchBudget;
};

const CFirmwareUpdateInfo::Data* DataOf(const CFirmwareUpdateInfo& info);

// The file's matching budget of a record; null for an invalid one.
inline Guf::MatchBudget* MatchBudgetOf(const CFirmwareUpdateInfo& info) {
    const CFirmwareUpdateInfo::Data* data = DataOf(info);
    return data ? data->matchBudget.get() : nullptr;
}

} // namespace GenApi_3_2
