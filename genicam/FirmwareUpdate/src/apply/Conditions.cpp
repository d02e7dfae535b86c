/*
 * CheckConditions reads each condition's feature as text, in order, and searches it for the
 * condition's pattern, charging the work to the shared budget. The first condition that does not
 * match ends the check. A plain mismatch, an unreadable feature or an invalid pattern returns the
 * default Fail with an empty reason. A device failure returns ReadFailed and a spent budget
 * returns BudgetSpent, each with a message. Only a list whose every condition matches, including
 * an empty list, gives Hold.
 */
#include "apply/Conditions.h"

#include "ModuleLog.h"
#include "ShortText.h"
#include "apply/FeatureText.h"

namespace GenApi_3_2::Guf {

ConditionCheck CheckConditions(INodeMap& nodeMap,
                               const std::vector<SFirmwareUpdateCondition>& conditions,
                               MatchBudget* budget) {
    for (const SFirmwareUpdateCondition& condition : conditions) {
        const FeatureText value = ReadFeatureText(nodeMap, condition.feature, false);
        const std::string pattern = ShortText(condition.pattern);
        if (!value.ok) {
            FWU_LOG_DEBUG("Condition on feature '%s' (pattern '%s'): feature not read (%s): false",
                          condition.feature.c_str(), pattern.c_str(), value.text.c_str());
            // A feature the device could not deliver is ReadFailed. Any other unread feature is an
            // ordinary Fail.
            if (value.deviceFailed) {
                return {ConditionCheck::ReadFailed,
                        "reading feature '" + condition.feature + "' failed: " + value.text};
            }
            return {};
        }
        std::string why;
        const MatchOutcome found = PatternFound(condition.pattern, value.text, budget, &why);
        const std::string text = ShortText(value.text);
        // An invalid pattern is a plain Fail, and this is decided before the budget outcome is
        // looked at.
        if (!why.empty()) {
            FWU_LOG_DEBUG("Condition on feature '%s': value '%s', pattern '%s' is invalid (%s): "
                          "false",
                          condition.feature.c_str(), text.c_str(), pattern.c_str(), why.c_str());
            return {};
        }
        if (found == MatchOutcome::BudgetSpent) {
            FWU_LOG_ERROR("Condition on feature '%s' (pattern '%s') not checked: %s: false",
                          condition.feature.c_str(), pattern.c_str(), BudgetSpentText().c_str());
            return {ConditionCheck::BudgetSpent, BudgetSpentText()};
        }
        FWU_LOG_DEBUG("Condition on feature '%s': value '%s', pattern '%s': %s",
                      condition.feature.c_str(), text.c_str(), pattern.c_str(),
                      found == MatchOutcome::Found ? "true" : "false");
        // NotFound and LimitHit both fail the condition.
        if (found != MatchOutcome::Found) {
            return {};
        }
    }
    return {ConditionCheck::Hold, ""};
}

} // namespace GenApi_3_2::Guf
