// Reading a feature's string form for conditions and asserts. Whatever keeps a feature from
// being read (missing, not a value, not available, not readable, a failing transfer) is a
// reason, never an exception: a condition on such a feature simply does not hold.
#pragma once

#include "Regex.h"

#include <string>

namespace GenApi_3_2 {
class INodeMap;
}

namespace GenApi_3_2::Guf {

struct FeatureText {
    bool ok = false;
    // Reading failed on its way to the device (a transfer, a time-out), as opposed to a
    // feature that is not there or not readable.
    bool deviceFailed = false;
    std::string text; // the feature's ToString when ok, else why it could not be read
};

// `ignoreCache` reads the device itself, for checks of what a device reports now.
FeatureText ReadFeatureText(INodeMap& nodeMap, const std::string& feature, bool ignoreCache);

// Whether `text` contains a match of `pattern` (UTF, unanchored search, bounded per match and
// by `budget`, the file's). An invalid pattern does not match; `why` (optional) then tells the
// compile error.
MatchOutcome PatternFound(const std::string& pattern, const std::string& text, MatchBudget* budget,
                          std::string* why = nullptr);

// What the log and the messages say when the file's budget is spent.
std::string BudgetSpentText();

} // namespace GenApi_3_2::Guf
