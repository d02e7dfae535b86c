#include "lock.h"

#include <chrono>

#include "log.h"
#include "machdep/machdep_linux.h"

namespace ZemCam {
namespace Lib {

namespace {
constexpr int kFirstWaitSeconds = 1;
constexpr int kDoubleBelowSeconds = 30;
} // namespace

void DebugMutex::lock(const char* file, int line) {
    if (!file) {
        file = "";
    }
    int waitSeconds = kFirstWaitSeconds;
    for (;;) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(waitSeconds);
        if (m_mutex.try_lock_until(deadline)) {
            break;
        }
        ZEM_LOG(Warning, "Lock timeout at " << PathToFilename(file) << "(" << line
                                            << ")  owner=" << PathToFilename(OwnerFile()) << "("
                                            << OwnerLine() << ")");
        if (waitSeconds < kDoubleBelowSeconds) {
            waitSeconds *= 2;
        }
    }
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
