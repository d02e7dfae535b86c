#include "FirstUse.h"

#include <log4cpp/Category.hh>
#include <log4cpp/Configurator.hh>
#include <log4cpp/PropertyConfigurator.hh>

#include <cstdlib>
#include <exception>

namespace GenICam_3_2 {
namespace logdetail {

namespace {

constexpr const char* kConfigVariable = "GENICAM_LOG_CONFIG_V3_2";

void ConfigureAtFirstUse() {
    std::lock_guard<std::mutex> lock(ConfigurationMutex());
    // The GenICam logging owns log4cpp in this process and starts silent: whatever
    // appender a log4cpp build attaches to the root by default (some write to stderr) goes.
    log4cpp::Category::getRoot().removeAllAppenders();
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
