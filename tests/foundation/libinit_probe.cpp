// Calls LibInit as the program does, then reports what it left behind: the variable GenICam
// reads its logging configuration from, and a GenApi error message through GenICam's log.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Log/CLog.h"
#include "ZemCam/Lib.h"

int main(int argc, char** argv) {
    if (argc > 1) {
        ZemCam::SetLogLevel(ZemCam::Info);
        ZemCam::StartLog(argv[1], false);
    }
    ZemCam::LibInit();
    ZemCam::LibInit();
    const char* config = std::getenv("GENICAM_LOG_CONFIG_V3_2");
    std::printf("GENICAM_LOG_CONFIG_V3_2=%s\n", config ? config : "(unset)");
    std::fflush(stdout);
    GCLOG_ERROR("GenApi", "probe error message");
    ZemCam::StopLog();
    return 0;
}
