#include "apply/Conditions.h"

#include "ModuleLog.h"
#include "apply/FeatureText.h"

namespace GenApi_3_2::Guf {

bool ConditionsHold(INodeMap& nodeMap, const std::vector<SFirmwareUpdateCondition>& conditions) {
    for (const SFirmwareUpdateCondition& condition : conditions) {
        const FeatureText value = ReadFeatureText(nodeMap, condition.feature, false);
        if (!value.ok) {
            FWU_LOG_DEBUG("Condition on feature '%s' (pattern '%s'): feature not read (%s): false",
                          condition.feature.c_str(), condition.pattern.c_str(), value.text.c_str());
            return false;
        }
        std::string why;
        const bool found = PatternFound(condition.pattern, value.text, &why);
        if (!why.empty()) {
            FWU_LOG_DEBUG("Condition on feature '%s': value '%s', pattern '%s' is invalid (%s): "
                          "false",
                          condition.feature.c_str(), value.text.c_str(), condition.pattern.c_str(),
                          why.c_str());
            return false;
        }
        FWU_LOG_DEBUG("Condition on feature '%s': value '%s', pattern '%s': %s",
                      condition.feature.c_str(), value.text.c_str(), condition.pattern.c_str(),
                      found ? "true" : "false");
        if (!found) {
            return false;
        }
    }
    return true;
}

} // namespace GenApi_3_2::Guf
