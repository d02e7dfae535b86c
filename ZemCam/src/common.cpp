#include "common.h"

#include <atomic>
#include <cstdint>
#include <limits>

#include "ZemCam/Lib.h"
#include "machdep/machdep_linux.h"

namespace ZemCam {

namespace {
// A plain integer set without a lock; atomic only so that concurrent use is well-defined.
std::atomic<std::int32_t> g_accessWait{0};
} // namespace

void SetAccessWait(int rate) {
    g_accessWait.store(rate, std::memory_order_relaxed);
}

namespace Lib {

void AccessWait(long length) {
    const std::int32_t rate = g_accessWait.load(std::memory_order_relaxed);
    if (length <= 0 || rate <= 0) {
        return;
    }
    const std::int64_t ms = static_cast<std::int64_t>(length) * 10000 / rate;
    // A pause too long for an int is clamped rather than wrapped into no pause at all.
    WaitMS(ms > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                : static_cast<int>(ms));
}

} // namespace Lib
} // namespace ZemCam
