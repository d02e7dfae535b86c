// The update guard: one firmware update per camera at a time on the machine, across
// processes and users, whatever the producer does with exclusive access.
#pragma once

#include "ZemCam/Export.h"
#include "ZemCam/Types.h"

namespace ZemCam {

class Interface;
namespace Lib {
class UpdateGuard;
}

// Held from the check of a device before its update to the end of the update, so that no
// other process starts an update of the same camera meanwhile (some producers let a second
// process open a camera that is open). A camera is its producer file and device ID. The
// guard is an advisory lock on a file in a folder every user shares (ZEMCAM_LOCK_DIR, else
// /run/lock/zemflash, else /tmp/zemflash-locks); it ends with the object, or with the
// process however it ends. FWUpdater::ExecUpdate takes the guard itself; holding it before
// covers the time from the check to the update. The same process may hold it several
// times. Not copyable.
class ZEMCAM_API UpdateGuard {
public:
    // Takes the guard of device `deviceIndex` of `interface` (open, with its device list
    // read). `result` (may be null) receives OK, InvalidArgs (null interface, unknown index
    // or a device without ID), NotOpened (the interface is closed), StillOpened (another
    // process holds the guard; treat it like a device in use) or IOError (no lock folder
    // or lock file can be used). The object exists also on failure, not held.
    UpdateGuard(Interface* interface, int deviceIndex, Result* result);
    // Releases the guard.
    ~UpdateGuard();
    UpdateGuard(const UpdateGuard&) = delete;
    UpdateGuard& operator=(const UpdateGuard&) = delete;

    // Whether this object holds the guard.
    bool IsHeld() const;

private:
    Lib::UpdateGuard* m_impl;
};

} // namespace ZemCam
