// Whether an update record fits a device, asked of the firmware updater over the device's
// node map.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "DeviceImpl.h"
#include "support.h"

namespace fwu_test {
namespace {

using ZemCam::FWUpdater;
using ZemCam::FWUpdaterList;
using ZemCam::Result;

class CheckTargetDevice : public ::testing::Test {
protected:
    SimProducer m_sim;
    // m_tree is built from m_sim, which is constructed first only because it is declared first;
    // reordering these members would break that.
    DeviceTree m_tree{m_sim, Scenario().c_str()};
    Files m_files;
};

TEST_F(CheckTargetDevice, RecordsFitTheDevicesTheirConditionsName) {
    ASSERT_TRUE(m_tree.Ok());
    // With the plan naming another model, the record from cam1.guf is expected to fit device 1 and
    // not device 0, while One without a plan targets device 0.
    UpdatePlan other;
    other.model = "ZC-5120C";
    FWUpdaterList forCam0(m_files.One("cam0.guf").c_str(), nullptr);
    FWUpdaterList forCam1(m_files.One("cam1.guf", other).c_str(), nullptr);
    ASSERT_EQ(forCam0.GetCount(), 1);
    ASSERT_EQ(forCam1.GetCount(), 1);

    Result result = ZemCam::OK;
    std::unique_ptr<ZemCam::Device> cam0 = m_tree.Open(0, &result);
    ASSERT_EQ(result, ZemCam::OK);
    std::unique_ptr<ZemCam::Device> cam1 = m_tree.Open(1, &result);
    ASSERT_EQ(result, ZemCam::OK);

    struct Case {
        FWUpdater* record;
        ZemCam::Device* device;
        bool fits;
    };
    // A record fits only the device its condition names. A mismatch returns false while the result
    // stays OK, because not fitting is an answer and not an error.
    const Case cases[] = {{forCam0.GetUpdater(0), cam0.get(), true},
                          {forCam0.GetUpdater(0), cam1.get(), false},
                          {forCam1.GetUpdater(0), cam0.get(), false},
                          {forCam1.GetUpdater(0), cam1.get(), true}};
    for (const Case& c : cases) {
        // Presetting UnknownError makes sure the check writes OK itself.
        result = ZemCam::UnknownError;
        EXPECT_EQ(c.record->CheckTargetDevice(c.device, &result), c.fits);
        EXPECT_EQ(result, ZemCam::OK);
    }

    // A closed device keeps its node map and is tested with it; its features can no longer
    // be read, so no condition holds.
    cam0->Close();
    result = ZemCam::UnknownError;
    EXPECT_FALSE(forCam0.GetUpdater(0)->CheckTargetDevice(cam0.get(), &result));
    EXPECT_EQ(result, ZemCam::OK);
}

TEST_F(CheckTargetDevice, RefusalsComeInOrderOfDeviceThenRecord) {
    ASSERT_TRUE(m_tree.Ok());
    const std::string path = m_files.One("cam0.guf");
    // Index 0 is the file's single record. -1 still constructs an object, but an invalid one.
    FWUpdater valid(path.c_str(), 0, nullptr);
    FWUpdater invalid(path.c_str(), -1, nullptr);
    ASSERT_TRUE(valid.IsValid());

    Result result = ZemCam::OK;
    // The order of the refusals shows the device is checked before the record: a null device gives
    // InvalidArgs, an open device with an invalid record gives InvalidFile, and a failed open
    // gives NotOpened for both records.
    EXPECT_FALSE(valid.CheckTargetDevice(nullptr, &result));
    EXPECT_EQ(result, ZemCam::InvalidArgs);

    std::unique_ptr<ZemCam::Device> open = m_tree.Open(0, &result);
    ASSERT_EQ(result, ZemCam::OK);
    EXPECT_FALSE(invalid.CheckTargetDevice(open.get(), &result));
    EXPECT_EQ(result, ZemCam::InvalidFile);
    open.reset();

    // Opening fails before the description is read: no node map to test against.
    ASSERT_EQ(m_sim.SetDeviceFaults(0, 0, R"({"getPort": "IO"})"), 0);
    std::unique_ptr<ZemCam::Device> failed = m_tree.Open(0, &result);
    ASSERT_EQ(result, ZemCam::IOError);
    for (FWUpdater* record : {&valid, &invalid}) {
        result = ZemCam::OK;
        EXPECT_FALSE(record->CheckTargetDevice(failed.get(), &result));
        EXPECT_EQ(result, ZemCam::NotOpened);
    }
}

TEST_F(CheckTargetDevice, WaitsUntilTheDeviceIsFree) {
    ASSERT_TRUE(m_tree.Ok());
    FWUpdater record(m_files.One("cam0.guf").c_str(), 0, nullptr);
    Result result = ZemCam::UnknownError;
    std::unique_ptr<ZemCam::Device> cam0 = m_tree.Open(0, &result);
    ASSERT_EQ(result, ZemCam::OK);

    // Another thread holds the device's mutex for 300 ms, and the main thread spins until it is
    // taken, so timing starts while it is held. The check must block on that mutex and then
    // succeed. A wait of at least 250 ms shows it did not return before the holder let go.
    ZemCam::Lib::DebugMutex& mutex = cam0->GetImpl()->Mutex();
    std::atomic<bool> held{false};
    std::thread holder([&] {
        mutex.lock(__FILE__, __LINE__);
        held = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        mutex.unlock();
    });
    while (!held) {
        std::this_thread::yield();
    }
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(record.CheckTargetDevice(cam0.get(), &result));
    const auto waited = std::chrono::steady_clock::now() - start;
    holder.join();
    EXPECT_EQ(result, ZemCam::OK);
    EXPECT_GE(waited, std::chrono::milliseconds(250));
}

} // namespace
} // namespace fwu_test
