// One-time set-up of the process's logging, run by every entry point of the library.
#pragma once

#include <mutex>

namespace GenICam_3_2 {
namespace logdetail {

// Runs the first-use configuration once per process (thread-safe); cheap afterwards.
void EnsureConfigured();

// Serialises every (re)configuration of log4cpp, which is not safe to configure from two
// threads at once.
std::mutex& ConfigurationMutex();

// Applies a properties file; false on any failure. Callers hold ConfigurationMutex().
bool ApplyPropertiesFile(const char* path) noexcept;

} // namespace logdetail
} // namespace GenICam_3_2
