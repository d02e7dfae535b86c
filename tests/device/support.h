// Shared by the device tests: the simulated producer and a tree on it (from the test rig),
// the scenario of one camera, the test data and the log as a test reads it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ZemCam/Device.h"
#include "ZemCam/Lib.h"
#include "log_capture.h"
#include "sim_rig.h"
#include "tempdir.h"

namespace device_test {

using zemtest::DeviceTree;
using zemtest::LogCapture;
using zemtest::SimProducer;
using zemtest::XMLCacheFolder;

// A file of tests/device/data.
std::string DataPath(const std::string& name);

// A scenario of one interface with one camera; `camera` holds further members of the
// camera's JSON object (without braces), e.g. "\"faults\": {\"getPort\": \"IO\"}".
std::string OneCamera(const std::string& camera = "");

// The simulated producer, and the XML cache in a folder of the test's own.
class SimDeviceTest : public ::testing::Test {
protected:
    void SetUp() override;

    SimProducer sim;
    XMLCacheFolder cache;
};

// The first camera of the built-in scenario open (with the cache) for the whole test.
class OpenCameraTest : public SimDeviceTest {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<DeviceTree> tree;
    std::unique_ptr<ZemCam::Device> device;
};

} // namespace device_test
