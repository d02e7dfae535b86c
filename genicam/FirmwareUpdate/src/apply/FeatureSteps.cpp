#include "apply/FeatureSteps.h"

#include "GCBase/Exception.h"
#include "GenApi/INodeMap.h"
#include "GenApi/Pointer.h"
#include "ModuleLog.h"
#include "apply/CommandWait.h"
#include "apply/FeatureText.h"
#include "apply/WaitLimits.h"

namespace GenApi_3_2::Guf {

namespace {

INode* FindNode(INodeMap& nodeMap, const std::string& name) {
    INode* node = nodeMap.GetNode(GenICam_3_2::gcstring(name.c_str()));
    if (node == nullptr) {
        FWU_LOG_ERROR("The camera has no feature '%s'", name.c_str());
    }
    return node;
}

} // namespace

void RunFeatureWrite(INodeMap& nodeMap, const SFirmwareUpdateStep& step) {
    CValuePtr value(FindNode(nodeMap, step.featureName));
    if (!value) {
        FWU_LOG_ERROR("Feature '%s' cannot be written", step.featureName.c_str());
        GCTHROW(LogicalErrorException, "NULL pointer dereferenced");
    }
    if (!IsWritable(value->GetAccessMode())) {
        FWU_LOG_ERROR("Feature '%s' is not writable", step.featureName.c_str());
        GCTHROW(AccessException, "Node is not writable.");
    }
    FWU_LOG_DEBUG("Writing '%s' to feature '%s'", step.value.c_str(), step.featureName.c_str());
    value->FromString(GenICam_3_2::gcstring(step.value.c_str()), true);
}

void RunFeatureExecute(INodeMap& nodeMap, const SFirmwareUpdateStep& step,
                       const std::string& cameraName) {
    CCommandPtr command(FindNode(nodeMap, step.featureName));
    if (!command) {
        FWU_LOG_ERROR("Feature '%s' is not a command", step.featureName.c_str());
        GCTHROW(LogicalErrorException, "NULL pointer dereferenced");
    }
    const std::uint32_t timeoutMs =
        BoundedWait(WaitKind::CommandTimeout,
                    step.maximumExecutionTimeoutMs.value_or(kDefaultCommandTimeoutMs));
    command->Execute(true);
    if (!WaitUntilDone(*command, timeoutMs)) {
        FWU_LOG_ERROR("Command '%s' was not done after %u ms", step.featureName.c_str(),
                      static_cast<unsigned>(timeoutMs));
        GCTHROW(RuntimeException, "FeatureExecute failed for camera %s, executing feature %s.",
                cameraName.c_str(), step.featureName.c_str());
    }
}

void RunFeatureAssert(INodeMap& nodeMap, const SFirmwareUpdateStep& step,
                      const std::string& cameraName) {
    const FeatureText value = ReadFeatureText(nodeMap, step.featureName, true);
    std::string why;
    const bool found = value.ok && PatternFound(step.assertPattern, value.text, &why);
    FWU_LOG_DEBUG("Assert on feature '%s': %s '%s', pattern '%s'%s%s: %s", step.featureName.c_str(),
                  value.ok ? "value" : "not read:", value.text.c_str(), step.assertPattern.c_str(),
                  why.empty() ? "" : " is invalid: ", why.c_str(), found ? "true" : "false");
    if (found) {
        return;
    }
    if (step.message) {
        GCTHROW(RuntimeException, "%s", step.message->c_str());
    }
    GCTHROW(RuntimeException, "FeatureAssert failed for camera %s in feature %s",
            cameraName.c_str(), step.featureName.c_str());
}

} // namespace GenApi_3_2::Guf
