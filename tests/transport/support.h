// Shared by the transport tests: where the producers are, the log as a test reads it,
// and the control functions of the fake producer.
#pragma once

#include <dlfcn.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ZemCam/Lib.h"
#include "log_capture.h"
#include "tempdir.h"

namespace transport_test {

// The simulated producer, and the fake one (whole, or without TLOpen).
std::string SimPath();
std::string FakePath();
std::string PartialFakePath();

using zemtest::LogCapture;

// A dlopen handle of its own on a producer, so that the test can reach its control
// functions and its state outlives the transport's dlclose.
class ProducerHandle {
public:
    explicit ProducerHandle(const std::string& path) : m_handle(dlopen(path.c_str(), RTLD_NOW)) {}
    ~ProducerHandle() {
        if (m_handle) {
            dlclose(m_handle);
        }
    }
    ProducerHandle(const ProducerHandle&) = delete;
    ProducerHandle& operator=(const ProducerHandle&) = delete;

    void* get() const { return m_handle; }
    template <typename Fn>
    Fn Symbol(const char* name) const {
        return reinterpret_cast<Fn>(m_handle ? dlsym(m_handle, name) : nullptr);
    }

private:
    void* m_handle;
};

// The simulated producer's scenario and faults (see ZemSimControl.h).
class SimControl : public ProducerHandle {
public:
    SimControl();
    // Replaces the scenario (null: the built-in one); only while no system is open.
    int32_t SetScenario(const char* json) const;
    // Faults of the producer or of one interface, while the library is initialised.
    int32_t SetSystemFaults(const char* json) const;
    int32_t SetInterfaceFaults(uint32_t ifIndex, const char* json) const;
};

// The fake producer's call counts and failures.
class FakeControl : public ProducerHandle {
public:
    explicit FakeControl(const std::string& path = FakePath());
    int Count(const char* name) const;
    uint64_t LastTimeout() const;
    void SetFail(const char* name, int32_t code) const;
    void Reset() const;
};

} // namespace transport_test
