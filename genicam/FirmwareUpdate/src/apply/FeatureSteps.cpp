/*
 * The write, execute and assert steps each look up a named feature, log what they do, and throw
 * GenICam exceptions on failure. When a write fails, the long value echoed in the node's exception
 * text is replaced by its shortened form and the same exception kind is thrown again. The execute
 * step waits for completion within a timeout passed through BoundedWait. The assert step searches
 * the feature's text with the file's shared match budget.
 */
#include "apply/FeatureSteps.h"

#include "GCBase/Exception.h"
#include "GenApi/INodeMap.h"
#include "GenApi/Pointer.h"
#include "ModuleLog.h"
#include "ShortText.h"
#include "apply/CommandWait.h"
#include "apply/FeatureText.h"
#include "apply/WaitLimits.h"

namespace GenApi_3_2::Guf {

namespace {

// Only logs. Callers find the null through their smart pointer and throw.
INode* FindNode(INodeMap& nodeMap, const std::string& name) {
    INode* node = nodeMap.GetNode(GenICam_3_2::gcstring(name.c_str()));
    if (node == nullptr) {
        FWU_LOG_ERROR("The camera has no feature '%s'", name.c_str());
    }
    return node;
}

// The same kind of exception, with the long value the node echoes in its description cut.
[[noreturn]] void RethrowShortened(const GenICam_3_2::GenericException& e, const std::string& value,
                                   const std::string& shown) {
    // Must be called from inside a catch handler, because the final `throw;` rethrows the
    // exception being handled. The search resumes after the inserted text, so replacements are not
    // scanned again.
    std::string text = e.GetDescription();
    for (std::size_t at = text.find(value); at != std::string::npos;
         at = text.find(value, at + shown.size())) {
        text.replace(at, value.size(), shown);
    }
    const std::string kind = e.GetExceptionType();
    // Known kinds are thrown again as the same type with the cut text. Any other kind falls
    // through to the unchanged original.
    if (kind == "InvalidArgumentException") {
        GCTHROW(InvalidArgumentException, "%s", text.c_str());
    }
    if (kind == "OutOfRangeException") {
        GCTHROW(OutOfRangeException, "%s", text.c_str());
    }
    if (kind == "AccessException") {
        GCTHROW(AccessException, "%s", text.c_str());
    }
    if (kind == "TimeoutException") {
        GCTHROW(TimeoutException, "%s", text.c_str());
    }
    if (kind == "RuntimeException") {
        GCTHROW(RuntimeException, "%s", text.c_str());
    }
    throw;
}

} // namespace

void RunFeatureWrite(INodeMap& nodeMap, const SFirmwareUpdateStep& step) {
    // The pointer is false for a missing node and for one without a value interface.
    CValuePtr value(FindNode(nodeMap, step.featureName));
    if (!value) {
        FWU_LOG_ERROR("Feature '%s' cannot be written", step.featureName.c_str());
        GCTHROW(LogicalErrorException, "NULL pointer dereferenced");
    }
    if (!IsWritable(value->GetAccessMode())) {
        FWU_LOG_ERROR("Feature '%s' is not writable", step.featureName.c_str());
        GCTHROW(AccessException, "Node is not writable.");
    }
    const std::string shown = ShortText(step.value);
    FWU_LOG_DEBUG("Writing '%s' to feature '%s'", shown.c_str(), step.featureName.c_str());
    try {
        // Exceptions other than GenericException pass through untouched.
        value->FromString(GenICam_3_2::gcstring(step.value.c_str()), true);
    } catch (const GenICam_3_2::GenericException& e) {
        // When the value was short enough, nothing was cut, so the original exception passes on as
        // it is.
        if (shown == step.value) {
            throw;
        }
        RethrowShortened(e, step.value, shown);
    }
}

void RunFeatureExecute(INodeMap& nodeMap, const SFirmwareUpdateStep& step,
                       const std::string& cameraName) {
    CCommandPtr command(FindNode(nodeMap, step.featureName));
    if (!command) {
        FWU_LOG_ERROR("Feature '%s' is not a command", step.featureName.c_str());
        GCTHROW(LogicalErrorException, "NULL pointer dereferenced");
    }
    // The file's time-out, or 60000 ms when it gives none, before BoundedWait applies its bound
    // for command time-outs.
    const std::uint32_t timeoutMs =
        BoundedWait(WaitKind::CommandTimeout,
                    step.maximumExecutionTimeoutMs.value_or(kDefaultCommandTimeoutMs));
    // Exceptions from Execute propagate before any waiting starts.
    command->Execute(true);
    if (!WaitUntilDone(*command, timeoutMs)) {
        FWU_LOG_ERROR("Command '%s' was not done after %u ms", step.featureName.c_str(),
                      static_cast<unsigned>(timeoutMs));
        GCTHROW(RuntimeException, "FeatureExecute failed for camera %s, executing feature %s.",
                cameraName.c_str(), step.featureName.c_str());
    }
}

void RunFeatureAssert(INodeMap& nodeMap, const SFirmwareUpdateStep& step,
                      const std::string& cameraName, MatchBudget* budget) {
    // A feature that cannot be read leaves the outcome at NotFound, so it fails like a mismatch.
    const FeatureText value = ReadFeatureText(nodeMap, step.featureName, true);
    std::string why;
    // An invalid pattern sets `why`, which is logged, and fails the assert.
    const MatchOutcome outcome = value.ok
                                     ? PatternFound(step.assertPattern, value.text, budget, &why)
                                     : MatchOutcome::NotFound;
    const bool found = outcome == MatchOutcome::Found;
    FWU_LOG_DEBUG("Assert on feature '%s': %s '%s', pattern '%s'%s%s: %s", step.featureName.c_str(),
                  value.ok ? "value" : "not read:", ShortText(value.text).c_str(),
                  ShortText(step.assertPattern).c_str(),
                  why.empty() ? "" : " is invalid: ", why.c_str(), found ? "true" : "false");
    if (found) {
        return;
    }
    // A spent budget takes precedence over the step's own message.
    if (outcome == MatchOutcome::BudgetSpent) {
        FWU_LOG_ERROR("Assert on feature '%s' not checked: %s", step.featureName.c_str(),
                      BudgetSpentText().c_str());
        GCTHROW(RuntimeException, "FeatureAssert failed for camera %s in feature %s: %s.",
                cameraName.c_str(), step.featureName.c_str(), BudgetSpentText().c_str());
    }
    // A custom message covers mismatches, limit hits, invalid patterns and unread features alike.
    if (step.message) {
        GCTHROW(RuntimeException, "%s", step.message->c_str());
    }
    GCTHROW(RuntimeException, "FeatureAssert failed for camera %s in feature %s",
            cameraName.c_str(), step.featureName.c_str());
}

} // namespace GenApi_3_2::Guf
