/*
 * Thin POSIX wrappers the library uses for timing, directories, time stamps, file names and the
 * home folder: a wrapping millisecond clock, a sleep that resumes after signals, a directory chain
 * built one component at a time, a local time stamp with milliseconds, and the name part of a
 * path. The functions share no state; makeDir grows its prefix left to right, so each parent is
 * checked or created before its child.
 */
#include "machdep/machdep_linux.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/stat.h>
#include <sys/time.h>

namespace ZemCam {
namespace Lib {

std::uint32_t GetMS() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    // The 32-bit product wraps; callers subtract two readings as unsigned, so a difference across
    // the wrap still comes out right, e.g. 5 - 4294967291 = 10.
    return static_cast<std::uint32_t>(ts.tv_sec) * 1000u +
           static_cast<std::uint32_t>(ts.tv_nsec / 1000000);
}

void WaitMS(int ms) {
    if (ms < 0) {
        ms = 0;
    }
    // 1500 ms becomes {1 s, 500000000 ns}, keeping the nanosecond part below one second as
    // nanosleep requires.
    timespec request{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    timespec remaining{};
    // After EINTR only the remaining time is slept again, so a signal does not shorten the wait;
    // any other error ends it early.
    while (nanosleep(&request, &remaining) != 0) {
        if (errno != EINTR) {
            return;
        }
        request = remaining;
    }
}

namespace {

// Creates `prefix` as a directory unless it exists; false when it exists as something else.
bool ensureDirectory(const std::string& prefix) {
    struct stat st {};
    if (stat(prefix.c_str(), &st) != 0) {
        // EEXIST counts as success, for a name that appeared between stat and mkdir.
        return mkdir(prefix.c_str(), 0755) == 0 || errno == EEXIST;
    }
    return S_ISDIR(st.st_mode);
}

} // namespace

bool makeDir(const std::string& path, bool parentOnly) {
    if (path.empty()) {
        return false;
    }
    std::string prefix;
    std::size_t i = 0;
    const std::size_t n = path.size();
    if (path[0] == '/') {
        prefix = "/";
        while (i < n && path[i] == '/') {
            ++i;
        }
    }
    while (i < n) {
        // Copy one component.
        while (i < n && path[i] != '/') {
            prefix += path[i++];
        }
        // Skip the run of slashes that ends it.
        std::size_t next = i;
        while (next < n && path[next] == '/') {
            ++next;
        }
        // Trailing slashes end the path: "a//b/" creates "a", then "a/b", and stops.
        const bool last = next >= n;
        // For a file path such as "/var/x/log.txt", every component but "log.txt" is created.
        if (parentOnly && last) {
            return true;
        }
        if (!ensureDirectory(prefix)) {
            return false;
        }
        if (last) {
            return true;
        }
        prefix += '/';
        i = next;
    }
    return true;
}

bool MakeDir(const std::string& path) {
    return makeDir(path, false);
}

bool MakeParentDir(const std::string& path) {
    return makeDir(path, true);
}

std::string GetTimeString() {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    tm local{};
    time_t seconds = tv.tv_sec;
    localtime_r(&seconds, &local);
    char buffer[64];
    // localtime_r fills the caller's tm instead of a shared static one; the milliseconds come from
    // tv_usec.
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d,%02d:%02d:%02d,%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(tv.tv_usec / 1000));
    return buffer;
}

const char* PathToFilename(const char* path) {
    if (!path) {
        return "";
    }
    const char* name = path;
    for (const char* p = path; *p; ++p) {
        // Both separators count, so "C:\dir\f.c" and "/dir/f.c" both give "f.c".
        if (*p == '/' || *p == '\\') {
            name = p + 1;
        }
    }
    return name;
}

bool GetHomeDir(std::string* home) {
    const char* value = std::getenv("HOME");
    if (!value) {
        return false;
    }
    *home = value;
    return true;
}

} // namespace Lib
} // namespace ZemCam
