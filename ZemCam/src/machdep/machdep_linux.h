// Linux-specific helpers: clock, sleep, directories, time string, file names.
#pragma once

#include <cstdint>
#include <string>

namespace ZemCam {
namespace Lib {

// Milliseconds from the coarse monotonic clock, in 32 bits (wraps about every 49.7 days);
// only differences of two readings mean anything.
std::uint32_t GetMS();

// Sleeps `ms` milliseconds (negative counts as 0), resuming after signals.
void WaitMS(int ms);

// Creates every missing directory of `path` (MakeDir) or all but the last component
// (MakeParentDir, for a file path). False when a component cannot be created or exists
// as something other than a directory, or when the path is empty.
bool makeDir(const std::string& path, bool parentOnly);
bool MakeDir(const std::string& path);
bool MakeParentDir(const std::string& path);

// Local time as "YYYY-MM-DD,hh:mm:ss,mmm".
std::string GetTimeString();

// The part of `path` after its last slash or backslash; "" for null. Points into `path`.
const char* PathToFilename(const char* path);

// The user's home directory from HOME; false when HOME is not set.
bool GetHomeDir(std::string* home);

} // namespace Lib
} // namespace ZemCam
