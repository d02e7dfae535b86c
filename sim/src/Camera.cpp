/*
 * Simulates one camera for the simulated producer. It keeps the camera's identity (loaded from and
 * saved to a state store), its register map and its description file, and serves device openings,
 * port transfers and URL information, applying the configured faults. Each method that touches
 * state takes mutex_, and most call tick() first so that a camera down after a reset comes back
 * once its down-time has passed. Openings live in two sets: openSessions_ drives the access status
 * and the cross-process lock, while liveSessions_ decides which openings reach the registers.
 * Writes to some registers set off actions through afterWrite.
 */
#include "Camera.h"

#include "PortInfo.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace ZemSim {

using namespace GenTL;

namespace {

// A negative fault address disables the fault, and a zero-size transfer counts as one byte.
// Example: a fault at 0x104 against 8 bytes at 0x100 gives 0x104 < 0x108, which is true.
bool touches(int64_t faultAddress, uint64_t address, size_t size) {
    return faultAddress >= 0 && uint64_t(faultAddress) >= address &&
           uint64_t(faultAddress) < address + std::max<size_t>(size, 1);
}

} // namespace

// Access status and the user ID are left out, so opening or renaming a camera never looks like a
// list change.
bool Camera::Snapshot::operator==(const Snapshot& o) const {
    const auto& a = identity;
    const auto& b = o.identity;
    // Who is connected, not how it is used: opening a camera or renaming it does not
    // change the list (a consumer closes its devices when the list changes).
    return present == o.present && a.vendor == b.vendor && a.model == b.model &&
           a.deviceVersion == b.deviceVersion && a.firmwareVersion == b.firmwareVersion &&
           a.serialNumber == b.serialNumber;
}

// An empty slot gets no lock path and is neither loaded from the store nor booted.
Camera::Camera(const DeviceConfig& config, StateStore store)
    : config_(config), store_(std::move(store)),
      processLock_(config.empty ? std::string() : store_.lockPath(config.id)),
      identity_(config.identity), faults_(config.faults), latencyUs_(config.latencyUs),
      bytesPerSecond_(config.bytesPerSecond), downtimeMs_(config.resetDowntimeMs) {
    if (!config_.empty) {
        store_.load(config_.id, &identity_);
        boot();
    }
}

void Camera::boot() {
    // The description is rebuilt only when none exists yet or its file version differs from the
    // identity's, so a reset that keeps the version reuses the same bytes.
    LayOutRegisters(&regs_, identity_, config_.fileBufferLength);
    const auto& v = identity_.descriptionVersion;
    const bool same = !description_.bytes.empty() && description_.fileVersion[0] == v[0] &&
                      description_.fileVersion[1] == v[1] && description_.fileVersion[2] == v[2];
    if (!same)
        description_ = BuildDescription(config_.description, v, config_.fileBufferLength);
    regs_.add(kDescriptionAddress, 0, Access::RO, RegisterKind::Bytes);
    regs_.replace(kDescriptionAddress, description_.bytes);
    files_.restart();
    down_ = false;
}

void Camera::tick() {
    // Booting waits for three things: the camera is down, the reset fault is not NeverReturns, and
    // upAt_ has passed. Callers hold mutex_.
    if (!down_ || faults_.reset == ResetFault::NeverReturns || Clock::now() < upAt_)
        return;
    try {
        boot();
    } catch (const std::exception&) {
        // A description file that vanished meanwhile: the camera stays away.
    }
}

// The reset command was acknowledged: flash what is staged, then go away for the
// down-time. The opening that reset the camera keeps it until it is closed.
void Camera::reset() {
    ++counters_.resets;
    // A version of all zeros in the staged image keeps the current description. The identity is
    // saved so that a rebuilt Camera loads the flashed versions.
    if (auto staged = files_.takeStaged()) {
        identity_.deviceVersion = staged->deviceVersion;
        identity_.firmwareVersion = staged->firmwareVersion;
        if (staged->descriptionMajor || staged->descriptionMinor || staged->descriptionSubMinor)
            identity_.descriptionVersion = {staged->descriptionMajor, staged->descriptionMinor,
                                            staged->descriptionSubMinor};
        store_.save(config_.id, identity_);
    }
    // Only liveSessions_ is cleared. Old openings still count as open and keep the process lock
    // until closed, but their transfers fail with GC_ERR_IO.
    liveSessions_.clear();
    down_ = true;
    upAt_ = Clock::now() + std::chrono::milliseconds(downtimeMs_);
}

Camera::Snapshot Camera::snapshot() {
    std::lock_guard<std::mutex> lock(mutex_);
    tick();
    Snapshot s;
    s.present = up();
    // An absent camera reports NOACCESS and a default identity.
    if (!s.present) {
        s.accessStatus = DEVICE_ACCESS_STATUS_NOACCESS;
        return s;
    }
    s.identity = identity_;
    // When not opened here, BUSY means another process holds the lock file.
    if (openSessions_.empty())
        s.accessStatus = processLock_.heldElsewhere() ? DEVICE_ACCESS_STATUS_BUSY
                                                      : DEVICE_ACCESS_STATUS_READWRITE;
    else
        s.accessStatus =
            readOnly_ ? DEVICE_ACCESS_STATUS_OPEN_READONLY : DEVICE_ACCESS_STATUS_OPEN_READWRITE;
    return s;
}

GC_ERROR Camera::open(DEVICE_ACCESS_FLAGS flags, uint64_t* session, bool* nullHandle) {
    std::lock_guard<std::mutex> lock(mutex_);
    tick();
    *nullHandle = false;
    // The attempt is counted before any check. With openDeviceFrom = 3, attempts 1 and 2 succeed
    // and attempt 3 onward fail. The openDevice fault wins even over a camera that is down.
    ++openAttempts_;
    const bool faultDue = openAttempts_ >= faults_.openDeviceFrom;
    if (faults_.openDevice != 0 && faultDue)
        return faults_.openDevice;
    if (!up())
        return GC_ERR_NOT_AVAILABLE;
    // A camera that ignores the exclusive flag lets every opening in, from this process or
    // another one.
    const bool shared = faults_.exclusiveIgnored;
    if (!openSessions_.empty() && !shared)
        return GC_ERR_RESOURCE_IN_USE;
    // Reports success without creating a session or taking the process lock.
    if (faults_.openDeviceNullHandle && faultDue) {
        *nullHandle = true;
        return GC_ERR_SUCCESS;
    }
    // Each opening calls acquire. With exclusiveIgnored a failure is ignored and the opening
    // proceeds. readOnly_ follows the latest opening.
    if (!processLock_.acquire() && !shared)
        return GC_ERR_ACCESS_DENIED; // held by another process
    *session = ++nextSession_;
    openSessions_.insert(*session);
    liveSessions_.insert(*session);
    readOnly_ = flags == DEVICE_ACCESS_READONLY;
    ++counters_.opens;
    return GC_ERR_SUCCESS;
}

void Camera::close(uint64_t session) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The lock is released only when the last open session is erased. An unknown session changes
    // nothing.
    if (openSessions_.erase(session) != 0 && openSessions_.empty())
        processLock_.release();
    liveSessions_.erase(session);
}

GC_ERROR Camera::read(uint64_t session, uint64_t address, void* buffer, size_t* size) {
    // A null buffer is accepted only with zero size. On any failure *size becomes 0.
    if (size == nullptr || (buffer == nullptr && *size != 0))
        return GC_ERR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> lock(mutex_);
    const auto rc = transfer(false, session, address, static_cast<uint8_t*>(buffer), *size);
    if (rc != GC_ERR_SUCCESS)
        *size = 0;
    return rc;
}

GC_ERROR Camera::write(uint64_t session, uint64_t address, const void* buffer, size_t* size) {
    if (size == nullptr || (buffer == nullptr && *size != 0))
        return GC_ERR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> lock(mutex_);
    const auto rc = transfer(true, session, address,
                             const_cast<uint8_t*>(static_cast<const uint8_t*>(buffer)), *size);
    if (rc != GC_ERR_SUCCESS)
        *size = 0;
    return rc;
}

GC_ERROR Camera::transfer(bool isWrite, uint64_t session, uint64_t address, uint8_t* data,
                          size_t size) {
    // Checks run in a fixed order, and each failure is counted. faultTransfers_ counts only
    // transfers that pass the session and read-only checks. With failAfterTransfers = 2, the third
    // such transfer fails.
    tick();
    auto failed = [this](GC_ERROR rc) {
        ++counters_.failed;
        return rc;
    };
    // A camera that is away, or an opening from before a reset, reaches nothing.
    if (!up() || session == 0 || liveSessions_.count(session) == 0)
        return failed(GC_ERR_IO);
    if (isWrite && readOnly_)
        return failed(GC_ERR_ACCESS_DENIED);
    ++faultTransfers_;
    if (faults_.failAfterTransfers >= 0 && faultTransfers_ > uint64_t(faults_.failAfterTransfers))
        return failed(faults_.transferError);
    if (touches(isWrite ? faults_.writeTimeoutAt : faults_.readTimeoutAt, address, size))
        return failed(GC_ERR_TIMEOUT);
    if (touches(isWrite ? faults_.writeErrorAt : faults_.readErrorAt, address, size))
        return failed(GC_ERR_IO);
    // The link time is spent even when the reset fault or the register access then fails.
    waitForLink(size);
    // With ResetFault::Fails, the DeviceReset register is never written.
    if (isWrite && address == Reg::DeviceReset && faults_.reset == ResetFault::Fails)
        return failed(GC_ERR_IO);
    const GC_ERROR rc =
        isWrite ? regs_.write(address, data, size) : regs_.read(address, data, size);
    if (rc != GC_ERR_SUCCESS)
        return failed(rc);
    if (isWrite) {
        ++counters_.writes;
        counters_.bytesWritten += size;
        afterWrite(address);
    } else {
        ++counters_.reads;
        counters_.bytesRead += size;
    }
    return GC_ERR_SUCCESS;
}

// Registers that make the camera do something when written.
void Camera::afterWrite(uint64_t address) {
    // Runs after a successful write, with mutex_ held.
    switch (address) {
    case Reg::UserID:
        identity_.userId = regs_.text(Reg::UserID);
        store_.save(config_.id, identity_);
        break;
    case Reg::DeviceReset:
        // Any nonzero value resets the camera.
        if (regs_.u32(Reg::DeviceReset) != 0)
            reset();
        break;
    case Reg::FileOperationExecute:
        // Only the value 1 executes an operation. The register is cleared in every case, so a
        // read-back shows the operation as finished.
        if (regs_.u32(Reg::FileOperationExecute) == 1)
            files_.execute(&regs_, faults_, identity_.model);
        regs_.setU32(Reg::FileOperationExecute, 0); // done
        break;
    case Reg::AcquisitionStart:
    case Reg::AcquisitionStop:
    case Reg::TriggerSoftware:
    case Reg::TriggerSoftware + 4:
        regs_.setU32(address, 0); // commands complete at once
        break;
    default:
        break;
    }
}

void Camera::waitForLink(size_t bytes) const {
    // Example: a latency of 100 µs at 1,000,000 bytes/s for 500 bytes gives 100 + 500 = 600 µs.
    // The sleep happens under mutex_, so other calls on this camera wait too.
    uint64_t us = latencyUs_;
    if (bytesPerSecond_ != 0)
        us += uint64_t(bytes) * 1000000u / bytesPerSecond_;
    if (us != 0)
        std::this_thread::sleep_for(std::chrono::microseconds(us));
}

GC_ERROR Camera::portInfo(uint64_t session, PORT_INFO_CMD cmd, InfoValue* out) {
    std::lock_guard<std::mutex> lock(mutex_);
    tick();
    // Readable and writable describe this session. A session from before a reset, or a read-only
    // opening, reports itself not writable.
    const bool reachable = up() && session != 0 && liveSessions_.count(session) != 0;
    PortFacts port;
    port.id = config_.id + "-Port";
    port.vendor = identity_.vendor;
    port.model = identity_.model;
    port.module = "Device";
    port.version = identity_.deviceVersion;
    port.portName = "Device";
    port.readable = reachable;
    port.writable = reachable && !readOnly_;
    port.notAvailable = !reachable;
    return PortInfo(port, cmd, out);
}

uint32_t Camera::numUrls() {
    std::lock_guard<std::mutex> lock(mutex_);
    // A Missing URL fault reports no URLs at all.
    return faults_.url == UrlFault::Missing ? 0 : 1;
}

GC_ERROR Camera::urlInfo(uint32_t index, URL_INFO_CMD cmd, InfoValue* out, bool* reportZeroSize) {
    std::lock_guard<std::mutex> lock(mutex_);
    tick();
    *reportZeroSize = false;
    if (index != 0 || faults_.url == UrlFault::Missing)
        return GC_ERR_INVALID_INDEX;
    if (faults_.url == UrlFault::Error)
        return GC_ERR_IO;
    const bool versions = config_.description.versionInfo && !faults_.noVersionInfo;
    const bool hash = config_.description.hashInfo && !faults_.noHashInfo;
    // With urlInfoUrlOnly, every command but URL_INFO_URL fails, including those checked below.
    if (faults_.urlInfoUrlOnly && cmd != URL_INFO_URL)
        return GC_ERR_NOT_IMPLEMENTED;
    switch (cmd) {
    case URL_INFO_URL: {
        std::string url = LocalUrl(description_, faults_.url != UrlFault::NoLength);
        if (faults_.url == UrlFault::FourSlashes) // "Local:////<file>;<address>;<length>"
            url = "Local:////" + url.substr(6, url.find('?') - 6);
        if (faults_.url == UrlFault::Oversized)
            url.insert(6, std::string(4200, 'x')); // an absurdly long file name
        *out = TextInfo(url);
        *reportZeroSize = faults_.url == UrlFault::SecondSizeZero;
        break;
    }
    case URL_INFO_SCHEMA_VER_MAJOR:
        *out = Int32Info(description_.schemaVersion[0]);
        break;
    case URL_INFO_SCHEMA_VER_MINOR:
        *out = Int32Info(description_.schemaVersion[1]);
        break;
    case URL_INFO_FILE_VER_MAJOR:
    case URL_INFO_FILE_VER_MINOR:
    case URL_INFO_FILE_VER_SUBMINOR:
        if (!versions)
            return GC_ERR_NOT_AVAILABLE;
        *out = Int32Info(description_.fileVersion[cmd - URL_INFO_FILE_VER_MAJOR]);
        break;
    case URL_INFO_FILE_SHA1_HASH:
        if (!hash)
            return GC_ERR_NOT_AVAILABLE;
        *out = BufferInfo(description_.sha1.data(), description_.sha1.size());
        break;
    case URL_INFO_FILE_REGISTER_ADDRESS:
        *out = UInt64Info(kDescriptionAddress);
        break;
    case URL_INFO_FILE_SIZE:
        *out = UInt64Info(description_.bytes.size());
        break;
    case URL_INFO_SCHEME:
        *out = Int32Info(URL_SCHEME_LOCAL);
        break;
    case URL_INFO_FILENAME:
        return GC_ERR_NOT_AVAILABLE; // only for descriptions on the host's file system
    default:
        return GC_ERR_NOT_IMPLEMENTED;
    }
    return GC_ERR_SUCCESS;
}

Faults Camera::faults() {
    std::lock_guard<std::mutex> lock(mutex_);
    return faults_;
}

void Camera::setFaults(const Faults& faults) {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_ = faults;
    // Both counters restart, so openDeviceFrom and failAfterTransfers count from the moment the
    // new faults are set.
    faultTransfers_ = 0;
    openAttempts_ = 0;
}

void Camera::setLinkTiming(uint64_t latencyUs, uint64_t bytesPerSecond) {
    std::lock_guard<std::mutex> lock(mutex_);
    latencyUs_ = latencyUs;
    bytesPerSecond_ = bytesPerSecond;
}

void Camera::setResetDowntime(uint32_t ms) {
    std::lock_guard<std::mutex> lock(mutex_);
    downtimeMs_ = ms;
}

ZemSimCounters Camera::counters() {
    std::lock_guard<std::mutex> lock(mutex_);
    return counters_;
}

void Camera::resetCounters() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the reported counters are cleared. The fault counters keep running.
    counters_ = ZemSimCounters{};
}

} // namespace ZemSim
