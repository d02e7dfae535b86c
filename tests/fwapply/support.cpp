/*
 * Builds a one-camera simulated scenario as JSON and runs one firmware update against it,
 * collecting what happened. SimRig passes the scenario text to its tree when it is constructed.
 * Apply wraps the rig's interface in an UpdatableCamera and a TracingObserver that both write to
 * the same outcome trace. A CFirmwareUpdater then drives the update, and any GenICam exception
 * becomes the failed flag and its error text.
 */
#include "support.h"

#include <chrono>
#include <utility>

namespace fwapply {

namespace {

std::string Scenario(const std::string& cameraExtra) {
    std::string camera =
        R"({"id": "Cam0", "vendor": "Zemtec", "model": "ZC-2040M",)"
        R"( "deviceVersion": "1.0.0", "firmwareVersion": "1.0.0.100",)"
        R"( "serialNumber": "SN-1", "fileBufferLength": 1024,)"
        R"( "manufacturerInfo": "Simulated monochrome camera", "resetDowntimeMs": 30)";
    // Extra members go inside the camera object before its closing brace, which the return adds
    // together with the closing brackets of the device list and the interface.
    if (!cameraExtra.empty()) {
        camera += ", " + cameraExtra;
    }
    return R"({"interfaces": [{"id": "CXP0", "devices": [)" + camera + "}]}]}";
}

} // namespace

SimRig::SimRig(const std::string& cameraExtra) : tree(sim, Scenario(cameraExtra).c_str()) {}

std::string SimRig::ReadFeature(const char* name) const {
    sim.WaitUntilUp(0, 0, std::chrono::seconds(3));
    return tree.FeatureText(0, name);
}

ApplyOutcome Apply(SimRig& rig, const GenApi::CFirmwareUpdateInfo& record, const char* language,
                   std::function<void(GenApi::EFirmwareUpdateProgressStepType)> onStepBegin,
                   bool nullAfterReset) {
    ApplyOutcome outcome;
    UpdatableCamera device(rig.Iface(), outcome.trace);
    device.nullAfterReset = nullAfterReset;
    TracingObserver observer(outcome.trace);
    observer.onStepBegin = std::move(onStepBegin);
    GenApi::CFirmwareUpdater updater;
    try {
        updater.ApplyUpdate(&device, record, &observer, language);
    } catch (const GenICam::GenericException& e) {
        outcome.failed = true;
        outcome.error = e.GetDescription();
    }
    // Percents are copied after the try, so they are kept even when the update raised.
    outcome.percents = observer.percents;
    return outcome;
}

} // namespace fwapply
