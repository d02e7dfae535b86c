// Transfer pacing shared by the register port.
#pragma once

namespace ZemCam {
namespace Lib {

// Pauses after a register transfer of `length` bytes: length * 10000 / rate milliseconds
// with the rate of SetAccessWait; returns at once when either is 0 or less.
void AccessWait(long length);

} // namespace Lib
} // namespace ZemCam
