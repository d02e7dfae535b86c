// The comma-separated log file: one line per message, written and flushed at once.
#include "log.h"

#include <atomic>
#include <cstdint>
#include <fstream>
#include <mutex>

#include "machdep/machdep_linux.h"

namespace ZemCam {

namespace {

// The level is a plain integer read without the lock; atomic only so that concurrent
// reads and writes are well-defined (relaxed: no ordering is promised).
std::atomic<std::int32_t> g_LogLevel{None};
std::atomic<std::uint32_t> g_LogAttrVec{0};
std::ofstream g_LogStream;
// Innermost lock of the library: guards the stream and the switches while a line is
// written, while the file is opened or closed, and while a switch changes.
std::mutex g_Mutex;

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
        if (!g_LogStream.is_open()) {
            return;
        }
        const std::uint32_t attrs = g_LogAttrVec.load(std::memory_order_relaxed);
        g_LogStream << ToString(level) << ',';
        if (attrOn(attrs, Timestamp)) {
            g_LogStream << GetTimeString() << ',';
        } else {
            g_LogStream << ',';
        }
        if (attrOn(attrs, Location)) {
            g_LogStream << PathToFilename(file) << ',' << line << ',';
        } else {
            g_LogStream << ",,";
        }
        g_LogStream << '"' << text << '"' << '\n';
        g_LogStream.flush();
    } catch (...) {
        // A failed write leaves at most an incomplete line; the caller never sees it.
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
        g_LogStream.clear();
        g_LogStream.open(path, append ? (std::ios::out | std::ios::app)
                                      : (std::ios::out | std::ios::trunc));
        if (!g_LogStream.is_open()) {
            g_LogStream.clear();
            return InvalidFile;
        }
    }
    ZEM_LOG(None, "Log started level=" << ToString(GetLogLevel()));
    return OK;
}

Result StopLog() {
    ZEM_LOG(None, "Log stopped");
    std::lock_guard<std::mutex> lock(g_Mutex);
    if (g_LogStream.is_open()) {
        g_LogStream.close();
    }
    g_LogStream.clear();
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
