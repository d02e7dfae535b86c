// The comma-separated log file: one line per message, written and flushed at once.
#include "log.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "machdep/machdep_linux.h"

namespace ZemCam {

namespace {

// The level is a plain integer read without the lock; atomic only so that concurrent
// reads and writes are well-defined (relaxed: no ordering is promised).
std::atomic<std::int32_t> g_LogLevel{None};
std::atomic<std::uint32_t> g_LogAttrVec{0};
// The open log file, -1 when there is none. Each line goes out in one write, so a line is
// never split by a crash after it.
int g_LogFd = -1;
// Innermost lock of the library: guards the file and the switches while a line is
// written, while the file is opened or closed, and while a switch changes.
std::mutex g_Mutex;

// The message text as one CSV field: double quotes doubled, and line breaks and other control
// characters written as escapes, so that no text can end its line or forge another one.
void appendQuoted(std::string* line, const std::string& text) {
    static const char kHex[] = "0123456789abcdef";
    *line += '"';
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"') {
            *line += "\"\"";
        } else if (c == '\n') {
            *line += "\\n";
        } else if (c == '\r') {
            *line += "\\r";
        } else if (c < 0x20 || c == 0x7f) {
            *line += "\\x";
            *line += kHex[c >> 4];
            *line += kHex[c & 0xf];
        } else {
            *line += ch;
        }
    }
    *line += '"';
}

void writeAll(int fd, const std::string& data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return; // the line stays incomplete; nobody above is told
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

// Opens the log file: never through a symbolic link and only a regular file, so that a link
// or a FIFO planted at the predictable name in a shared folder cannot redirect or block the
// log; truncated only once it is known to be such a file.
int openLogFile(const char* path, bool append) {
    int fd = ::open(
        path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (append ? O_APPEND : 0),
        0644);
    if (fd < 0) {
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || (!append && ::ftruncate(fd, 0) != 0)) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool attrOn(std::uint32_t attrs, LogAttr attr) {
    return (attrs >> static_cast<std::uint32_t>(attr)) & 1u;
}

} // namespace

namespace Lib {

LogLevel CurrentLogLevel() {
    return static_cast<LogLevel>(g_LogLevel.load(std::memory_order_relaxed));
}

void WriteLog(LogLevel level, const char* file, int line, const std::string& text) {
    if (level > CurrentLogLevel()) {
        return;
    }
    if (!file) {
        file = "";
    }
    try {
        std::lock_guard<std::mutex> lock(g_Mutex);
        if (g_LogFd < 0) {
            return;
        }
        const std::uint32_t attrs = g_LogAttrVec.load(std::memory_order_relaxed);
        std::string out = ToString(level);
        out += ',';
        if (attrOn(attrs, Timestamp)) {
            out += GetTimeString();
        }
        out += ',';
        if (attrOn(attrs, Location)) {
            out += PathToFilename(file);
            out += ',';
            out += std::to_string(line);
            out += ',';
        } else {
            out += ",,";
        }
        appendQuoted(&out, text);
        out += '\n';
        writeAll(g_LogFd, out);
    } catch (...) {
        // A line that cannot be composed is lost; the caller never sees it.
    }
}

} // namespace Lib

Result StartLog(const char* path, bool append) {
    if (!path) {
        return InvalidArgs;
    }
    StopLog();
    {
        std::lock_guard<std::mutex> lock(g_Mutex);
        Lib::MakeParentDir(path);
        g_LogFd = openLogFile(path, append);
        if (g_LogFd < 0) {
            return InvalidFile;
        }
    }
    ZEM_LOG(None, "Log started level=" << ToString(GetLogLevel()));
    return OK;
}

Result StopLog() {
    ZEM_LOG(None, "Log stopped");
    std::lock_guard<std::mutex> lock(g_Mutex);
    if (g_LogFd >= 0) {
        ::close(g_LogFd);
        g_LogFd = -1;
    }
    return OK;
}

void SetLogLevel(LogLevel level) {
    std::int32_t clamped = level;
    if (clamped > All) {
        clamped = All;
    } else if (clamped < None) {
        clamped = None;
    }
    if (clamped == g_LogLevel.load(std::memory_order_relaxed)) {
        return;
    }
    g_LogLevel.store(clamped, std::memory_order_relaxed);
    ZEM_LOG(None, "Log level changed to " << ToString(static_cast<LogLevel>(clamped)));
}

LogLevel GetLogLevel() {
    return Lib::CurrentLogLevel();
}

void SetLogAttr(LogAttr attr, bool on) {
    std::lock_guard<std::mutex> lock(g_Mutex);
    const auto bit = static_cast<std::uint32_t>(attr);
    // Bits beyond the word have no column to switch; shifting by them would be undefined.
    if (bit >= 32) {
        return;
    }
    std::uint32_t attrs = g_LogAttrVec.load(std::memory_order_relaxed);
    attrs = on ? (attrs | (1u << bit)) : (attrs & ~(1u << bit));
    g_LogAttrVec.store(attrs, std::memory_order_relaxed);
}

bool GetLogAttr(LogAttr attr) {
    const auto bit = static_cast<std::uint32_t>(attr);
    return bit < 32 && attrOn(g_LogAttrVec.load(std::memory_order_relaxed), attr);
}

} // namespace ZemCam
