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

LogCapture::LogCapture(ZemCam::LogLevel level) : m_path(m_dir.File("log.csv")) {
    ZemCam::SetLogAttr(ZemCam::Location, false);
    ZemCam::SetLogAttr(ZemCam::Timestamp, false);
    ZemCam::StartLog(m_path.c_str(), false);
    ZemCam::SetLogLevel(level);
}

LogCapture::~LogCapture() {
    ZemCam::StopLog();
    ZemCam::SetLogLevel(ZemCam::None);
}

std::vector<std::string> LogCapture::Lines() const {
    std::vector<std::string> lines;
    std::istringstream in(Text());
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

bool LogCapture::Has(ZemCam::LogLevel level, const std::string& text) const {
    const std::string wanted = std::string(ZemCam::ToString(level)) + ",,,,\"" + text + "\"";
    for (const std::string& line : Lines()) {
        if (line == wanted) {
            return true;
        }
    }
    return false;
}

int LogCapture::Count(const std::string& text) const {
    int count = 0;
    for (const std::string& line : Lines()) {
        if (line.find(text) != std::string::npos) {
            ++count;
        }
    }
    return count;
}

std::string LogCapture::Text() const {
    return zemtest::ReadFile(m_path);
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
