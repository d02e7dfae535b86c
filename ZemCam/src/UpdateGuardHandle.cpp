// The public update guard handle: it owns the library's guard.
#include "ZemCam/UpdateGuard.h"

#include "UpdateGuard.h"

namespace ZemCam {

UpdateGuard::UpdateGuard(Interface* interface, int deviceIndex, Result* result) : m_impl(nullptr) {
    Result taken = UnknownError;
    try {
        m_impl = new Lib::UpdateGuard(interface, deviceIndex, &taken);
    } catch (...) {
        // Out of memory, or a lock the system refuses: not held.
        taken = UnknownError;
    }
    if (result) {
        *result = taken;
    }
}

UpdateGuard::~UpdateGuard() {
    delete m_impl;
}

bool UpdateGuard::IsHeld() const {
    return m_impl != nullptr && m_impl->IsHeld();
}

} // namespace ZemCam
