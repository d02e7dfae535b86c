// The producer itself: the one instance, the registry of handles, initialising and
// closing the library, and the controls for tests. The GenTL operations of each module are
// in ProducerSystem.cpp, ProducerInterface.cpp, ProducerDevice.cpp and ProducerPort.cpp.
#include "ProducerCommon.h"

#include "LastError.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace ZemSim {

using namespace GenTL;

namespace {

// Handle tokens look like pointers but point nowhere; they start high and only grow.
constexpr uintptr_t kHandleBase = uintptr_t(0x5E3A000000000000ull);

// Directory part of a scenario path, used as base for its references: "/a/b.json" gives "/a",
// "b.json" gives ".", and "/b.json" gives an empty string.
std::string dirName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

} // namespace

Producer& Producer::instance() {
    static Producer producer;
    return producer;
}

// ------------------------------------------------------------------------ handles

const Producer::Entry* Producer::find(void* handle, Kind kind) const {
    // A handle registered under another kind counts as unknown, so an interface handle passed
    // where a device is expected finds nothing.
    const auto it = handles_.find(handle);
    if (it == handles_.end() || it->second.kind != kind)
        return nullptr;
    return &it->second;
}

void* Producer::newHandle(const Entry& entry) {
    // Tokens are 16 apart and lastHandle_ is never reset here, so the first token is kHandleBase +
    // 16, and a closed handle never matches a later one.
    lastHandle_ += 16;
    void* h = reinterpret_cast<void*>(kHandleBase + lastHandle_);
    handles_[h] = entry;
    return h;
}

void Producer::closeDevice(void* device) {
    const Entry* e = find(device, Kind::Device);
    if (e == nullptr)
        return;
    // The camera session is closed first. The handle in other is erased next, and the device entry
    // last, because e points into that entry.
    interfaces_[e->iface].cameras[e->dev]->close(e->session);
    handles_.erase(e->other);
    handles_.erase(device);
}

void Producer::closeInterface(size_t index) {
    auto& m = interfaces_[index];
    // Device handles are collected first because closeDevice erases entries, which would break a
    // loop running over handles_.
    std::vector<void*> devices;
    for (const auto& [h, e] : handles_)
        if (e.kind == Kind::Device && e.iface == index)
            devices.push_back(h);
    for (void* d : devices)
        closeDevice(d);
    handles_.erase(m.handle);
    m.handle = nullptr;
    m.listed = false;
    m.snapshot.clear();
}

void Producer::dropEverything() {
    for (size_t i = 0; i < interfaces_.size(); ++i)
        closeInterface(i);
    // Clearing the map after closing each interface also removes the system handle and any entry
    // not tied to an interface.
    handles_.clear();
    interfaces_.clear();
    system_ = nullptr;
    interfacesListed_ = false;
    // Producer-level faults return to their defaults, so faults set through setFaults do not
    // survive a library close.
    faults_ = Faults{};
    initialised_ = false;
}

std::optional<size_t> Producer::interfaceById(const char* id) const {
    if (id == nullptr)
        return std::nullopt;
    for (size_t i = 0; i < interfaces_.size(); ++i)
        if (interfaces_[i].config.id == id)
            return i;
    return std::nullopt;
}

std::shared_ptr<Camera> Producer::cameraById(size_t iface, const char* id) const {
    if (id == nullptr)
        return nullptr;
    for (const auto& c : interfaces_[iface].cameras)
        if (c->id() == id)
            return c;
    return nullptr;
}

// ------------------------------------------------------------------------ library

GC_ERROR Producer::loadScenario(Scenario* scenario) {
    std::string error;
    // A scenario stored by setScenario comes first. Next comes the file named by ZEMSIM_SCENARIO,
    // and an unset or empty variable selects DefaultScenario.
    if (scenarioText_) {
        if (!ParseScenario(*scenarioText_, scenarioBaseDir_, scenario, &error))
            return SetLastError(GC_ERR_INVALID_PARAMETER, "scenario: " + error);
        return GC_ERR_SUCCESS;
    }
    const char* file = std::getenv("ZEMSIM_SCENARIO");
    if (file == nullptr || *file == '\0') {
        *scenario = DefaultScenario();
        return GC_ERR_SUCCESS;
    }
    std::ifstream in(file);
    if (!in)
        return SetLastError(GC_ERR_ERROR, std::string("cannot read ZEMSIM_SCENARIO ") + file);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!ParseScenario(text, dirName(file), scenario, &error))
        return SetLastError(GC_ERR_INVALID_PARAMETER, std::string(file) + ": " + error);
    return GC_ERR_SUCCESS;
}

GC_ERROR Producer::initLib() {
    std::lock_guard<std::mutex> lock(mutex_);
    // A second GCInitLib without a close is refused and leaves the current modules as they are.
    if (initialised_)
        return GC_ERR_RESOURCE_IN_USE;
    return initLocked();
}

GC_ERROR Producer::initLocked() {
    Scenario scenario;
    if (const GC_ERROR rc = loadScenario(&scenario))
        return rc;
    // This fault code is returned without setting a last-error text.
    if (scenario.faults.initLib != 0)
        return scenario.faults.initLib;
    const char* stateDir = std::getenv("ZEMSIM_STATE");
    const StateStore store(stateDir != nullptr ? stateDir : "");
    std::vector<InterfaceModule> modules;
    // Modules are built into a local vector, so a throwing camera constructor leaves interfaces_
    // and initialised_ unchanged.
    try {
        for (const auto& ic : scenario.interfaces) {
            InterfaceModule m;
            m.config = ic;
            m.faults = ic.faults;
            for (const auto& dc : ic.devices)
                m.cameras.push_back(std::make_shared<Camera>(dc, store));
            // Device configurations are dropped from the module copy once each camera has been
            // built from its own.
            m.config.devices.clear(); // the cameras hold their own configuration
            modules.push_back(std::move(m));
        }
    } catch (const std::exception& e) {
        return SetLastError(GC_ERR_ERROR, e.what());
    }
    interfaces_ = std::move(modules);
    faults_ = scenario.faults;
    initialised_ = true;
    return GC_ERR_SUCCESS;
}

GC_ERROR Producer::closeLib() {
    return locked([&]() -> GC_ERROR {
        dropEverything();
        return GC_ERR_SUCCESS;
    });
}

bool Producer::stickyLastError() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return faults_.stickyLastError;
}

GC_ERROR Producer::notImplemented() {
    return GC_ERR_NOT_IMPLEMENTED;
}

// ------------------------------------------------------------------------ control

GC_ERROR Producer::setScenario(const char* json, const char* baseDir) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Refused while system_ is set, since the rebuild below would drop every handle.
    if (system_ != nullptr)
        return GC_ERR_RESOURCE_IN_USE;
    if (json != nullptr) {
        Scenario check;
        std::string error;
        // The text is parsed only to reject it early; initLocked parses the stored copy again. A
        // bad text leaves the previously stored scenario in place.
        if (!ParseScenario(json, baseDir != nullptr ? baseDir : "", &check, &error))
            return SetLastError(GC_ERR_INVALID_PARAMETER, "scenario: " + error);
        scenarioText_ = json;
        scenarioBaseDir_ = baseDir != nullptr ? baseDir : "";
    } else {
        scenarioText_.reset();
        scenarioBaseDir_.clear();
    }
    // Before initialisation the text is only stored and takes effect at the next GCInitLib.
    if (!initialised_)
        return GC_ERR_SUCCESS;
    // Rebuild the cameras at once, as a fresh initialisation would.
    dropEverything();
    // If the rebuild fails, the producer is left uninitialised with no handles or modules.
    return initLocked();
}

GC_ERROR Producer::setFaults(int level, uint32_t ifIndex, uint32_t devIndex, const char* json) {
    Faults faults;
    std::string error;
    // Parsing happens before the lock is taken. A null json gives INVALID_PARAMETER with the bare
    // text "faults: ".
    if (json == nullptr || !ParseFaults(json, &faults, &error))
        return SetLastError(GC_ERR_INVALID_PARAMETER, "faults: " + error);
    return locked([&]() -> GC_ERROR {
        // Level 0 targets the producer, level 1 an interface, and any other level a camera. Each
        // replaces the whole fault set rather than merging into it.
        if (level == 0) {
            faults_ = faults;
            return GC_ERR_SUCCESS;
        }
        if (ifIndex >= interfaces_.size())
            return GC_ERR_INVALID_INDEX;
        if (level == 1) {
            interfaces_[ifIndex].faults = faults;
            return GC_ERR_SUCCESS;
        }
        if (devIndex >= interfaces_[ifIndex].cameras.size())
            return GC_ERR_INVALID_INDEX;
        interfaces_[ifIndex].cameras[devIndex]->setFaults(faults);
        return GC_ERR_SUCCESS;
    });
}

GC_ERROR Producer::withCamera(uint32_t ifIndex, uint32_t devIndex,
                              const std::function<void(Camera&)>& fn) {
    return locked([&]() -> GC_ERROR {
        // Both indices are checked first, and fn is never called when INVALID_INDEX is returned.
        if (ifIndex >= interfaces_.size() || devIndex >= interfaces_[ifIndex].cameras.size())
            return GC_ERR_INVALID_INDEX;
        fn(*interfaces_[ifIndex].cameras[devIndex]);
        return GC_ERR_SUCCESS;
    });
}

} // namespace ZemSim
