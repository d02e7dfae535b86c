// Waiting for a command node to report that it is done, bounded in real time.
#pragma once

#include <cstdint>

namespace GenApi_3_2 {
class ICommand;
}

namespace GenApi_3_2::Guf {

// Bound for commands whose update file gives no time-out, and for file operations: a camera
// that takes longer than a minute to acknowledge a command is taken to have hung.
constexpr std::uint32_t kDefaultCommandTimeoutMs = 60000;

// Polls IsDone until it is true (returns true) or `timeoutMs` have passed (false). The first
// poll comes at once, later ones after short sleeps (1 ms, growing to 10 ms), so a command
// that completes immediately costs one read and a slow one no busy loop. Exceptions of
// IsDone pass through.
bool WaitUntilDone(ICommand& command, std::uint32_t timeoutMs);

} // namespace GenApi_3_2::Guf
