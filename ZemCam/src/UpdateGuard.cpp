/*
 * Maps a camera to a lock file in the lock folder and holds an flock on it for each UpdateGuard's
 * lifetime. The constructor checks the interface and device, builds the path from LockFolder and
 * UpdateGuardFileName, and takes a hold through a process-wide table under g_holdsMutex; the
 * destructor drops it. The first hold on a path locks the file and writes this process's pid into
 * it. Later holds only raise a count, and the last drop closes the descriptor, which releases the
 * flock.
 */
#include "UpdateGuard.h"

#include <openssl/sha.h>

#include <cstdint>
#include <map>
#include <mutex>

#include "TransportImpl.h"
#include "ZemCam/Interface.h"
#include "ZemCam/Transport.h"
#include "log.h"
#include "machdep/lockfile_linux.h"

namespace ZemCam {
namespace Lib {

namespace {

// The guards this process holds, by lock file: a second flock from the same process on
// another open file of the same lock would refuse us, so a hold taken again only counts.
struct Hold {
    // The descriptor stays open while any hold lasts; closing it is what releases the flock.
    int fd = -1;
    // Live guards in this process on this path; the entry is erased when it reaches zero.
    int count = 0;
};

std::mutex g_holdsMutex;
std::map<std::string, Hold> g_holds;

// Takes one hold on `path`. Returns OK, StillOpened with the holder's pid in *holder, or
// IOError.
Result takeHold(const std::string& path, long* holder) {
    std::lock_guard<std::mutex> lock(g_holdsMutex);
    auto found = g_holds.find(path);
    if (found != g_holds.end()) {
        ++found->second.count;
        return OK;
    }
    int fd = -1;
    // Only a Locked outcome creates an entry. Held and Unavailable leave the table untouched, so a
    // refused guard has nothing to drop.
    switch (TryLockFile(path, &fd, holder)) {
    case LockOutcome::Locked:
        // The pid is what TryLockFile reads back in another process to name the holder it was
        // refused by.
        WriteHolderPid(fd);
        g_holds[path] = Hold{fd, 1};
        return OK;
    case LockOutcome::Held:
        return StillOpened;
    case LockOutcome::Unavailable:
        break;
    }
    return IOError;
}

void dropHold(const std::string& path) {
    std::lock_guard<std::mutex> lock(g_holdsMutex);
    auto found = g_holds.find(path);
    // A path not in the table is ignored. A counted path is unlocked only on its last drop.
    if (found != g_holds.end() && --found->second.count == 0) {
        UnlockFile(found->second.fd);
        g_holds.erase(found);
    }
}

} // namespace

std::string UpdateGuardFileName(const std::string& producerPath, const std::string& deviceId) {
    // A NUL between the parts: no path and ID pair can spell another pair's key.
    std::string key = producerPath;
    key.push_back('\0');
    key += deviceId;
    // SHA-256 gives 32 bytes, so the name is always 64 lowercase hex digits followed by ".lock".
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(key.data()), key.size(), digest);
    static const char kHex[] = "0123456789abcdef";
    std::string name;
    for (unsigned char byte : digest) {
        // High nibble first: a byte 0x3c becomes "3" then "c".
        name.push_back(kHex[byte >> 4]);
        name.push_back(kHex[byte & 0x0f]);
    }
    return name + ".lock";
}

UpdateGuard::UpdateGuard(Interface* interface, int deviceIndex, Result* result) {
    Result outcome = OK;
    const int interfaceIndex = interface ? interface->GetIndex() : -1;
    Transport* transport = interface ? interface->GetParent() : nullptr;
    const char* deviceId = nullptr;
    if (interface == nullptr) {
        outcome = InvalidArgs;
    } else if (!interface->IsOpened() || transport == nullptr) {
        outcome = NotOpened;
    } else if (deviceIndex < 0 || deviceIndex >= interface->GetNumDevices() ||
               *(deviceId = interface->GetDeviceID(deviceIndex)) == '\0') {
        outcome = InvalidArgs;
    } else {
        const std::string folder = LockFolder();
        const std::string producer = transport->GetImpl()->GetProducerPath();
        if (folder.empty() || producer.empty()) {
            ZEM_LOG(Error, "Device #" << interfaceIndex << ":" << deviceIndex
                                      << " update guard: no usable lock folder or producer path");
            outcome = IOError;
        } else {
            const std::string path = folder + "/" + UpdateGuardFileName(producer, deviceId);
            long holder = 0;
            outcome = takeHold(path, &holder);
            // m_path is set only on OK, so the destructor drops only a hold that was actually
            // taken.
            if (outcome == OK) {
                m_path = path;
                ZEM_LOG(Debug, "Device #" << interfaceIndex << ":" << deviceIndex
                                          << " update guard taken: " << path);
            } else if (outcome == StillOpened) {
                ZEM_LOG(Error, "Device #" << interfaceIndex << ":" << deviceIndex
                                          << " update guard held by process " << holder
                                          << " -- refused");
            } else {
                ZEM_LOG(Error, "Device #" << interfaceIndex << ":" << deviceIndex
                                          << " update guard: cannot lock " << path);
            }
        }
    }
    if (result) {
        *result = outcome;
    }
}

UpdateGuard::~UpdateGuard() {
    if (!m_path.empty()) {
        dropHold(m_path);
    }
}

} // namespace Lib
} // namespace ZemCam
