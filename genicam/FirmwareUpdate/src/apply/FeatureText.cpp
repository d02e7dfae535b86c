/*
 * Reads a feature of a node map as text and searches text for a pattern, for the update file's
 * conditions and asserts. Each reason a feature cannot be read comes back as a result with a
 * message rather than an exception.
 */
#include "apply/FeatureText.h"

#include "GCBase/Exception.h"
#include "GenApi/INodeMap.h"
#include "GenApi/Pointer.h"
#include "Regex.h"

namespace GenApi_3_2::Guf {

FeatureText ReadFeatureText(INodeMap& nodeMap, const std::string& feature, bool ignoreCache) {
    try {
        INode* node = nodeMap.GetNode(GenICam_3_2::gcstring(feature.c_str()));
        if (node == nullptr) {
            return {false, false, "no such feature"};
        }
        CValuePtr value(node);
        // CValuePtr holds nothing when the node is not a value feature, for example a category.
        if (!value) {
            return {false, false, "not a value feature"};
        }
        if (!IsReadable(node->GetAccessMode())) {
            return {false, false, "not readable"};
        }
        return {true, false, value->ToString(false, ignoreCache).str()};
    } catch (const GenICam_3_2::GenericException& e) {
        // A GenICam exception raised anywhere above, such as by a failing transfer, is marked as a
        // device failure and keeps its description as the text.
        return {false, true, e.GetDescription()};
    }
}

std::string BudgetSpentText() {
    return "the pattern matching of the update file used up its budget of " +
           std::to_string(MatchBudget::kUnits) + " steps";
}

MatchOutcome PatternFound(const std::string& pattern, const std::string& text, MatchBudget* budget,
                          std::string* why) {
    std::unique_ptr<Regex> regex = Regex::Compile(pattern, why);
    // A pattern that does not compile yields NotFound, so a condition using it never holds.
    return regex ? regex->Search(text, budget) : MatchOutcome::NotFound;
}

} // namespace GenApi_3_2::Guf
