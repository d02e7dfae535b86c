// Linux-specific parts of the update guard: the folder its lock files live in, and an
// advisory lock (flock) on one of them that dies with its process.
#pragma once

#include <string>

namespace ZemCam {
namespace Lib {

// The folder for update guards, shared by every user of the machine: ZEMCAM_LOCK_DIR when
// set, else /run/lock/zemflash (a tmpfs every user may write to, cleared at boot), else
// /tmp/zemflash-locks. A missing folder is created with mode 1777 (anyone may add files,
// nobody may remove another's); a path that is not a real directory (a link planted by
// someone else) or that we cannot write to is passed over. "" when none can be used.
std::string LockFolder();

// What TryLockFile found.
enum class LockOutcome {
    Locked,     // the file is open and locked by us
    Held,       // another open file (another process) holds the lock
    Unavailable // the file cannot be opened or locked at all
};

// Opens `path` (created with mode 0666 whatever the umask, so that every user can take the
// same lock; never through a link) and takes an exclusive flock without waiting. With
// Locked, *fd is the open file holding the lock. With Held, *holder is the pid the holder
// wrote into the file (0 when unknown).
LockOutcome TryLockFile(const std::string& path, int* fd, long* holder);

// Writes our pid into the locked file, for whoever is refused next. A file we could open
// only for reading keeps the previous text; the lock itself still holds.
void WriteHolderPid(int fd);

// Closes the file, which drops the lock. The file stays: removing it would let a process
// that opened it just before lock a file nobody else sees.
void UnlockFile(int fd);

} // namespace Lib
} // namespace ZemCam
