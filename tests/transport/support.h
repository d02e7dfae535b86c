// Shared by the transport tests: the simulated producer (from the test rig), the fake
// producer with its call counts and failures, and the log as a test reads it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ZemCam/Lib.h"
#include "log_capture.h"
#include "sim_rig.h"
#include "tempdir.h"

namespace transport_test {

using zemtest::LogCapture;
using zemtest::ProducerLibrary;
using zemtest::SimPath;
using zemtest::SimProducer;

// The simulated producer with the built-in scenario, for tests that open their own
// transport on it.
class SimTransportTest : public ::testing::Test {
protected:
    void SetUp() override;

    SimProducer sim;
};

// The fake producer, whole or without TLOpen.
std::string FakePath();
std::string PartialFakePath();

// The fake producer's call counts and failures.
class FakeControl : public ProducerLibrary {
public:
    explicit FakeControl(const std::string& path = FakePath());
    int Count(const char* name) const;
    uint64_t LastTimeout() const;
    void SetFail(const char* name, int32_t code) const;
    void Reset() const;
};

} // namespace transport_test
