// Library start and version.
#include "ZemCam/Lib.h"

#include <cstdlib>

#include "GCBase/GCString.h"
#include "Log/CLog.h"
#include "log.h"
#include "version.h"

namespace ZemCam {

namespace {

bool g_IsInit = false;

// Lets only errors through, with an empty pattern, so that GenICam's own messages never
// reach the program's output.
const char* const kBuiltInLogConfig =
    "log4cpp.rootCategory=ERROR, Console\n"
    "log4cpp.category.GenApi=ERROR, Console\n"
    "log4cpp.appender.Console=org.apache.log4cpp.ConsoleAppender\n"
    "log4cpp.appender.Console.layout=org.apache.log4cpp.PatternLayout\n"
    "log4cpp.appender.Console.layout.ConversionPattern=\n";

} // namespace

int GetVersion(VersionType type) {
    switch (type) {
    case Major:
        return Lib::kVersionMajor;
    case Minor:
        return Lib::kVersionMinor;
    case Revision:
        return Lib::kVersionRevision;
    }
    return 0;
}

void LibInit() {
    ZEM_LOG(Info, "LibInit() is called.");
    if (g_IsInit) {
        return;
    }
    g_IsInit = true;

    const char* userConfig = std::getenv("ZEMCAM_LOG4CPP_CONFIG");
    if (userConfig && userConfig[0] != '\0') {
        setenv("GENICAM_LOG_CONFIG_V3_2", userConfig, 1);
        return;
    }
    try {
        GenICam_3_2::CLog::GetLogger("FirmwareUpdater");
        GenICam_3_2::CLoggerFactory* factory = GenICam_3_2::CLog::GetLoggerFactory();
        if (factory) {
            factory->ConfigureFromString(GenICam_3_2::gcstring(kBuiltInLogConfig));
        }
    } catch (...) {
        // GenICam's own logging set-up must never stop the program.
    }
}

} // namespace ZemCam
