#include "support.h"

#include <sstream>

#include "process.h"

namespace transport_test {

std::string SimPath() {
    return zemtest::BuildDir() + "/sim/zemsim.cti";
}

std::string FakePath() {
    return zemtest::BuildDir() + "/tests/transport/fake_producer.cti";
}

std::string PartialFakePath() {
    return zemtest::BuildDir() + "/tests/transport/fake_producer_partial.cti";
}

SimControl::SimControl() : ProducerHandle(SimPath()) {}

int32_t SimControl::SetScenario(const char* json) const {
    return Symbol<int32_t (*)(const char*, const char*)>("ZemSim_SetScenario")(json, nullptr);
}

int32_t SimControl::SetSystemFaults(const char* json) const {
    return Symbol<int32_t (*)(const char*)>("ZemSim_SetSystemFaults")(json);
}

int32_t SimControl::SetInterfaceFaults(uint32_t ifIndex, const char* json) const {
    return Symbol<int32_t (*)(uint32_t, const char*)>("ZemSim_SetInterfaceFaults")(ifIndex, json);
}

FakeControl::FakeControl(const std::string& path) : ProducerHandle(path) {}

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
