// Commands: Execute writes the CommandValue (1 by default) to the command's value; the
// device clears it when done, so IsDone reads past the cache.
#include "Engine.h"

namespace GenApi_3_2 {
namespace detail {

void Engine::execute(Id command, bool verify) {
    const Node& n = node(command);
    const Source& cv = m_s.commandOf(n).commandValue;
    std::int64_t v = cv.present() ? sourceInt(cv, false) : 1;
    writeSourceInt(command, m_s.valueOf(n).value, v, verify);
    // The device clears the register by itself: the written value must not be kept.
    forgetDown(command);
}

bool Engine::isDone(Id command) {
    const Node& n = node(command);
    const Source& target = m_s.valueOf(n).value;
    if (!target.isRef()) {
        return true;
    }
    if (!IsReadable(access(target.ref))) {
        return true; // a write-only command register: the device may already be gone
    }
    const Source& cv = m_s.commandOf(n).commandValue;
    std::int64_t v = cv.present() ? sourceInt(cv, false) : 1;
    return getInt(target.ref, true) != v;
}

} // namespace detail
} // namespace GenApi_3_2
