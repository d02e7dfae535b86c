/*
 * Implements DebugMutex. lock waits for the recursive timed mutex in rounds, logs the waiting and
 * owning locations after each failed round, and lengthens the next round. Once the mutex is held,
 * lock records the outermost owner and raises the count; unlock resets the owner when the last
 * nested hold goes.
 */
#include "lock.h"

#include <chrono>

#include "log.h"
#include "machdep/machdep_linux.h"

namespace ZemCam {
namespace Lib {

namespace {

constexpr int kFirstWaitSeconds = 1;
constexpr int kDoubleBelowSeconds = 30;

// Acquires `mutex` before `deadline`, or gives up. ThreadSanitizer does not see the
// clock-based timed wait the standard library uses, so its builds poll instead.
bool lockBefore(std::recursive_timed_mutex& mutex, std::chrono::steady_clock::time_point deadline) {
#if defined(__SANITIZE_THREAD__)
    while (!mutex.try_lock()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        WaitMS(1);
    }
    return true;
#else
    return mutex.try_lock_until(deadline);
#endif
}

} // namespace

void DebugMutex::lock(const char* file, int line) {
    if (!file) {
        file = "";
    }
    int waitSeconds = kFirstWaitSeconds;
    for (;;) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(waitSeconds);
        if (lockBefore(m_mutex, deadline)) {
            break;
        }
        ZEM_LOG(Warning, "Lock timeout at " << PathToFilename(file) << "(" << line
                                            << ")  owner=" << PathToFilename(OwnerFile()) << "("
                                            << OwnerLine() << ")");
        // Rounds last 1, 2, 4, 8, 16 and then 32 seconds. Once at 32 the doubling stops, since 32
        // is not below 30.
        if (waitSeconds < kDoubleBelowSeconds) {
            waitSeconds *= 2;
        }
    }
    // This runs only after the mutex is held, so only the holder ever writes the owner fields and
    // the count.
    if (m_lockCount.load(std::memory_order_relaxed) == 0) {
        m_ownerFile.store(file, std::memory_order_relaxed);
        m_ownerLine.store(line, std::memory_order_relaxed);
    }
    m_lockCount.fetch_add(1, std::memory_order_relaxed);
}

void DebugMutex::unlock() {
    if (m_lockCount.load(std::memory_order_relaxed) > 0 &&
        m_lockCount.fetch_sub(1, std::memory_order_relaxed) == 1) {
        m_ownerFile.store("(unlocked)", std::memory_order_relaxed);
        m_ownerLine.store(0, std::memory_order_relaxed);
    }
    m_mutex.unlock();
}

} // namespace Lib
} // namespace ZemCam
