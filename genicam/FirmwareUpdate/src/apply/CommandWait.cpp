/*
 * WaitUntilDone polls a command with sleeps that double from 1 ms up to a 10 ms cap, and it never
 * sleeps past the deadline.
 */
#include "apply/CommandWait.h"

#include "GenApi/ICommand.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace GenApi_3_2::Guf {

bool WaitUntilDone(ICommand& command, std::uint32_t timeoutMs) {
    using Clock = std::chrono::steady_clock;
    // The deadline is fixed before the first poll, so a timeout of 0 still gives one IsDone check.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::chrono::milliseconds pause(1);
    for (;;) {
        if (command.IsDone()) {
            return true;
        }
        const Clock::time_point now = Clock::now();
        if (now >= deadline) {
            return false;
        }
        // Pauses run 1, 2, 4, 8, 10, 10 ... ms, and the last one is cut to what is left before the
        // deadline.
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(10));
    }
}

} // namespace GenApi_3_2::Guf
