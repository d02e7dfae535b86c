// The recursive mutex that guards every transport, interface and device and the
// module-wide state of the XML cache and the firmware updater. A lock that cannot be had
// within a second is reported in the log with the waiting and the holding source
// locations, and the wait goes on (1, 2, 4, ... up to 32 seconds between reports).
#pragma once

#include <atomic>
#include <mutex>

namespace ZemCam {
namespace Lib {

class DebugMutex {
public:
    DebugMutex() = default;
    DebugMutex(const DebugMutex&) = delete;
    DebugMutex& operator=(const DebugMutex&) = delete;

    // `file` is a string literal of the caller (its source path); it is kept, not copied.
    void lock(const char* file, int line);
    void unlock();

    // The outermost holder's source location, "(unlocked)" and 0 when free. Read without
    // the lock, for reports.
    const char* OwnerFile() const { return m_ownerFile.load(std::memory_order_relaxed); }
    int OwnerLine() const { return m_ownerLine.load(std::memory_order_relaxed); }
    int LockCount() const { return m_lockCount.load(std::memory_order_relaxed); }

private:
    std::recursive_timed_mutex m_mutex;
    // Written only by the holder; atomics so that reports from waiting threads are
    // well-defined reads.
    std::atomic<const char*> m_ownerFile{"(unlocked)"};
    std::atomic<int> m_ownerLine{0};
    std::atomic<int> m_lockCount{0};
};

// Holds a DebugMutex for the rest of the scope, also when the scope is left by an exception.
class DebugLock {
public:
    DebugLock(DebugMutex& mutex, const char* file, int line) : m_mutex(mutex) {
        m_mutex.lock(file, line);
    }
    ~DebugLock() { m_mutex.unlock(); }
    DebugLock(const DebugLock&) = delete;
    DebugLock& operator=(const DebugLock&) = delete;

private:
    DebugMutex& m_mutex;
};

} // namespace Lib
} // namespace ZemCam

#define ZEM_LOCK_CONCAT2(a, b) a##b
#define ZEM_LOCK_CONCAT(a, b) ZEM_LOCK_CONCAT2(a, b)
// Locks `mutex` (a DebugMutex) until the end of the enclosing scope.
#define ZEM_LOCK(mutex)                                                                            \
    ::ZemCam::Lib::DebugLock ZEM_LOCK_CONCAT(zemLock_, __LINE__)((mutex), __FILE__, __LINE__)
