/*
 * Builds the paths of the two fake producer libraries under the build directory, checks before
 * each SimTransportTest that the simulator is loaded and reset, and forwards FakeControl's counts,
 * timeouts, failures and reset to functions the fake producer exports under FakeTL_ names.
 */
#include "support.h"

#include <dlfcn.h>

#include "process.h"

namespace transport_test {

std::string FakePath() {
    return zemtest::BuildDir() + "/tests/transport/fake_producer.cti";
}

std::string PartialFakePath() {
    return zemtest::BuildDir() + "/tests/transport/fake_producer_partial.cti";
}

void SimTransportTest::SetUp() {
    ASSERT_TRUE(sim.Loaded()) << dlerror();
    ASSERT_EQ(sim.SetScenario(nullptr), 0);
}

FakeControl::FakeControl(const std::string& path) : ProducerLibrary(path) {}

int FakeControl::Count(const char* name) const {
    return Symbol<int (*)(const char*)>("FakeTL_Count")(name);
}

uint64_t FakeControl::LastTimeout() const {
    return Symbol<uint64_t (*)()>("FakeTL_LastTimeout")();
}

void FakeControl::SetFail(const char* name, int32_t code) const {
    Symbol<void (*)(const char*, int32_t)>("FakeTL_SetFail")(name, code);
}

void FakeControl::Reset() const {
    Symbol<void (*)()>("FakeTL_Reset")();
}

} // namespace transport_test
