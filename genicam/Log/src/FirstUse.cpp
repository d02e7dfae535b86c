#include "FirstUse.h"

#include <log4cpp/Category.hh>
#include <log4cpp/Configurator.hh>
#include <log4cpp/Priority.hh>
#include <log4cpp/PropertyConfigurator.hh>

#include <cstdlib>
#include <exception>

namespace GenICam_3_2 {
namespace logdetail {

namespace {

constexpr const char* kConfigVariable = "GENICAM_LOG_CONFIG_V3_2";

// Below every log4cpp priority (FATAL is 0), so no level passes; log4cpp accepts it for the
// root because it is not NOTSET.
constexpr log4cpp::Priority::Value kNothingEnabled = -1;

void ConfigureAtFirstUse() {
    std::lock_guard<std::mutex> lock(ConfigurationMutex());
    // The GenICam logging owns log4cpp in this process and starts silent: whatever
    // appender a log4cpp build attaches to the root by default (some write to stderr) goes,
    // and no level is enabled, so that log statements do not even compose their messages.
    // Any configuration sets the root's level again (log4cpp requires a root category).
    log4cpp::Category& root = log4cpp::Category::getRoot();
    root.removeAllAppenders();
    root.setPriority(kNothingEnabled);
    const char* path = std::getenv(kConfigVariable);
    if (path && *path) {
        // A file that fails leaves the logging silent; there is nowhere to report it.
        ApplyPropertiesFile(path);
    }
}

} // namespace

std::mutex& ConfigurationMutex() {
    static std::mutex mutex;
    return mutex;
}

bool ApplyPropertiesFile(const char* path) noexcept {
    try {
        log4cpp::PropertyConfigurator::configure(path);
        // A root category given without a level keeps log4cpp's default level.
        log4cpp::Category& root = log4cpp::Category::getRoot();
        if (root.getPriority() == kNothingEnabled) {
            root.setPriority(log4cpp::Priority::INFO);
        }
        return true;
    } catch (const std::exception&) {
        return false;
    } catch (...) {
        return false;
    }
}

void EnsureConfigured() {
    static std::once_flag once;
    std::call_once(once, ConfigureAtFirstUse);
}

} // namespace logdetail
} // namespace GenICam_3_2
