// The update guard: one firmware update per camera at a time on this machine, whatever the
// producer does with the exclusive flag of IFOpenDevice (some let a second process open a
// camera that is open, and two updates at once leave it with a mixed image).
//
// A camera is named by the producer file's real path and its GenTL device ID; the guard is
// an flock on "<hex SHA-256 of that name>.lock" in the lock folder (see LockFolder), so it
// dies with its process and a killed run leaves nothing stale. Lock files are never
// removed: a process that opened a file just before its removal would lock a file nobody
// else sees. Within one process the guard may be taken again (zemflash holds it from its
// device check and the library's update takes it once more); a table counts the holds.
#pragma once

#include <string>

#include "ZemCam/Types.h"

namespace ZemCam {

class Interface;

namespace Lib {

// The lock file's name for a camera: hex SHA-256 of the producer path and the device ID,
// then ".lock".
std::string UpdateGuardFileName(const std::string& producerPath, const std::string& deviceId);

class UpdateGuard {
public:
    // Takes the guard of device `deviceIndex` of `interface` (open, with its device list
    // read). `result` (may be null) receives OK, InvalidArgs (null interface, no such
    // device or no device ID), NotOpened (interface closed), StillOpened (another process
    // holds the guard; its pid is logged) or IOError (no lock folder or lock file usable).
    UpdateGuard(Interface* interface, int deviceIndex, Result* result);
    // Releases the hold; the lock is dropped with the process's last hold.
    ~UpdateGuard();
    UpdateGuard(const UpdateGuard&) = delete;
    UpdateGuard& operator=(const UpdateGuard&) = delete;

    bool IsHeld() const { return !m_path.empty(); }

private:
    std::string m_path; // the lock file held; "" when not held
};

} // namespace Lib
} // namespace ZemCam
