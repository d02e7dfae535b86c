/*
 * Helpers for the device tests: DataPath joins the source directory and the data folder, and
 * OneCamera builds a JSON scenario of one interface with one camera. SimDeviceTest fails at setup
 * when the simulated producer did not load. OpenCameraTest then opens camera 0 of the built-in
 * scenario for the whole test and releases the device before its tree.
 */
#include "support.h"

#include <dlfcn.h>

#include "process.h"

namespace device_test {

std::string DataPath(const std::string& name) {
    return zemtest::SourceDir() + "/tests/device/data/" + name;
}

std::string OneCamera(const std::string& camera) {
    std::string json = R"({"interfaces": [{"id": "CXP0", "devices": [{"id": "Cam0",)"
                       R"( "vendor": "Zemtec", "model": "ZC-2040M", "serialNumber": "SN-1")";
    // An empty `camera` leaves only id, vendor, model and serial; "\"faults\": {}" makes the
    // result end in "\"SN-1\", \"faults\": {}}]}]}".
    if (!camera.empty()) {
        json += ", " + camera;
    }
    return json + "}]}]}";
}

void SimDeviceTest::SetUp() {
    ASSERT_TRUE(sim.Loaded()) << dlerror();
}

void OpenCameraTest::SetUp() {
    SimDeviceTest::SetUp();
    if (HasFatalFailure()) {
        return;
    }
    tree = std::make_unique<DeviceTree>(sim, nullptr);
    ASSERT_TRUE(tree->Ok());
    ZemCam::Result result = ZemCam::UnknownError;
    device = tree->Open(0, true, &result);
    ASSERT_EQ(result, ZemCam::OK);
}

void OpenCameraTest::TearDown() {
    // The device goes first, so it closes while its interface and tree still exist.
    device.reset();
    tree.reset();
}

} // namespace device_test
