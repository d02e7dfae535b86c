// Shared by the update-applying tests: the simulated producer (dlopen) with one ZC-2040M
// camera and a tree open on it, and an update applied to that camera with its trace.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "sim_rig.h"
#include "tempdir.h"
#include "update_device.h"
#include "update_files.h"

namespace fwapply {

using zemtest::MakeFirmwareImage;
using zemtest::ReadUpdateRecords;
using zemtest::TracingObserver;
using zemtest::UpdatableCamera;
using zemtest::UpdateControlXml;
using zemtest::UpdateTrace;
using zemtest::WriteUpdateFile;

// The simulated producer with one ZC-2040M camera running 1.0.0 (firmware 1.0.0.100) with a
// short down-time (`cameraExtra`: further members of the camera's JSON object), and a
// transport and interface open on it.
struct SimRig {
    explicit SimRig(const std::string& cameraExtra = "");

    bool Ok() const { return tree.Ok(); }
    ZemCam::Interface* Iface() const { return tree.Iface(); }
    // Waits (up to 3 s) until the camera runs, then reads the feature.
    std::string ReadFeature(const char* name) const;

    zemtest::SimProducer sim;
    zemtest::DeviceTree tree;
};

// Applies `record` to the rig's camera and returns the trace; `error` receives the
// description of the exception ApplyUpdate raised ("" when it returned).
struct ApplyOutcome {
    UpdateTrace trace;
    std::vector<double> percents;
    bool failed = false;
    std::string error;
};
ApplyOutcome Apply(SimRig& rig, const GenApi::CFirmwareUpdateInfo& record,
                   const char* language = nullptr,
                   std::function<void(GenApi::EFirmwareUpdateProgressStepType)> onStepBegin = {},
                   bool nullAfterReset = false);

} // namespace fwapply
