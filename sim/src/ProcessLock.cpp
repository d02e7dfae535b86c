/*
 * Implements the camera lock with flock on a file descriptor held by the lock object. Because the
 * lock belongs to the open file, a second descriptor in the same process conflicts just as another
 * process does.
 */
#include "ProcessLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace ZemSim {

bool ProcessLock::acquire() {
    // Already holding the lock counts as success, so repeated calls are harmless.
    if (path_.empty() || fd_ >= 0)
        return true;
    const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return true; // no state directory to coordinate through: nothing to refuse
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void ProcessLock::release() {
    if (fd_ < 0)
        return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

bool ProcessLock::heldElsewhere() const {
    if (path_.empty() || fd_ >= 0)
        return false;
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The probe takes the lock briefly and, if it gets it, releases it at once.
    const bool busy = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (!busy)
        ::flock(fd, LOCK_UN);
    ::close(fd);
    return busy;
}

} // namespace ZemSim
