#include "lockfile_linux.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace ZemCam {
namespace Lib {

namespace {

// A real directory (not a link) we may create files in; created with mode 1777 if missing.
bool usableFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 01777) == 0) {
        // mkdir applies the umask; the folder must stay open to every user. Through a
        // descriptor of the folder itself, so that a link swapped in meanwhile is not
        // followed.
        const int dir = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (dir >= 0) {
            ::fchmod(dir, 01777);
            ::close(dir);
        }
    }
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return false;
    }
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// Opens the lock file for writing when we may, else for reading (a lock needs no write
// access); creates it when missing. -1 when it cannot be opened.
int openLockFile(const std::string& path) {
    constexpr int kFlags = O_NOFOLLOW | O_CLOEXEC;
    for (int attempt = 0; attempt < 3; ++attempt) {
        int fd = ::open(path.c_str(), O_RDWR | kFlags);
        if (fd < 0 && errno == EACCES) {
            // Another user's file whose mode lost to its creator's umask, or one the
            // kernel's protection of sticky folders keeps us from writing.
            fd = ::open(path.c_str(), O_RDONLY | kFlags);
        }
        if (fd >= 0 || errno != ENOENT) {
            return fd;
        }
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | kFlags, 0666);
        if (fd >= 0) {
            // The umask narrowed the mode; every user must be able to open the file.
            ::fchmod(fd, 0666);
            return fd;
        }
        if (errno != EEXIST) {
            return -1;
        }
        // Created by someone else in between: open theirs.
    }
    return -1;
}

} // namespace

std::string LockFolder() {
    if (const char* chosen = std::getenv("ZEMCAM_LOCK_DIR"); chosen && *chosen) {
        return usableFolder(chosen) ? chosen : "";
    }
    for (const char* folder : {"/run/lock/zemflash", "/tmp/zemflash-locks"}) {
        if (usableFolder(folder)) {
            return folder;
        }
    }
    return "";
}

LockOutcome TryLockFile(const std::string& path, int* fd, long* holder) {
    *fd = -1;
    *holder = 0;
    const int file = openLockFile(path);
    if (file < 0) {
        return LockOutcome::Unavailable;
    }
    struct stat st {};
    if (::fstat(file, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(file);
        return LockOutcome::Unavailable;
    }
    int locked = ::flock(file, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR) {
        locked = ::flock(file, LOCK_EX | LOCK_NB);
    }
    if (locked != 0) {
        const bool held = errno == EWOULDBLOCK;
        if (held) {
            char text[32] = {};
            const ssize_t got = ::pread(file, text, sizeof text - 1, 0);
            if (got > 0) {
                *holder = std::strtol(text, nullptr, 10);
            }
        }
        ::close(file);
        return held ? LockOutcome::Held : LockOutcome::Unavailable;
    }
    *fd = file;
    return LockOutcome::Locked;
}

void WriteHolderPid(int fd) {
    const std::string text = std::to_string(static_cast<long>(::getpid())) + "\n";
    // Overwrite first, then cut what a longer pid left behind: a reader never sees the
    // file empty.
    if (::pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size())) {
        const int cut = ::ftruncate(fd, static_cast<off_t>(text.size()));
        (void)cut;
    }
}

void UnlockFile(int fd) {
    if (fd >= 0) {
        ::close(fd);
    }
}

} // namespace Lib
} // namespace ZemCam
