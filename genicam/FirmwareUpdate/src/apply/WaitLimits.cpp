/*
 * Caps each wait an update file asks for at the bound of its kind, logging every cut.
 */
#include "apply/WaitLimits.h"

#include "ModuleLog.h"

namespace GenApi_3_2::Guf {

// LimitOf indexes the table by the enum's value, so the build fails if the rows ever leave the
// enum's order.
static_assert(LimitOf(WaitKind::CommandTimeout).kind == WaitKind::CommandTimeout &&
                  LimitOf(WaitKind::DiscoveryDelay).kind == WaitKind::DiscoveryDelay &&
                  LimitOf(WaitKind::ResetDuration).kind == WaitKind::ResetDuration,
              "kWaitLimits is indexed by WaitKind");

std::uint32_t BoundedWait(WaitKind kind, std::uint32_t requestedMs) {
    const WaitLimit& limit = LimitOf(kind);
    // A request equal to the bound passes unchanged. A DiscoveryDelay of 300000 ms becomes 120000
    // ms.
    if (requestedMs <= limit.maxMs) {
        return requestedMs;
    }
    FWU_LOG_INFO("%s of %u ms asked for by the update file is cut to %u ms", limit.element,
                 static_cast<unsigned>(requestedMs), static_cast<unsigned>(limit.maxMs));
    return limit.maxMs;
}

} // namespace GenApi_3_2::Guf
