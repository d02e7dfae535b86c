// The command line and configuration files of zemflash.
#pragma once

#include <cstdint>
#include <set>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ZemCam/Types.h"

// The parsed command line. It does not own the strings it points to: they are the
// program's arguments or copies of configuration-file lines, which live until exit.
struct ArgSet {
    bool deviceList = false;
    bool fileInfo = false;
    bool update = false;
    bool help = false;
    bool noTest = false;
    bool ignoreVersion = false;
    bool allInfo = false;
    std::int32_t index = -1;
    bool noPrompt = false;
    bool silent = false;
    bool matchOnly = false;
    ZemCam::LogLevel logLevel = ZemCam::Debug;
    const char* logFile = nullptr;
    std::vector<std::pair<std::int32_t, std::int32_t>> devices; // (interfaceNo, deviceNo)
    const char* ctiFile = nullptr;
    std::vector<const char*> files;
    bool endOfOptions = false;
    bool indexGiven = false;
    // What `files` and `devices` already hold, so that a repeated one is found at once
    // however many arguments there are.
    std::unordered_set<std::string_view> fileSet;
    std::set<std::pair<std::int32_t, std::int32_t>> deviceSet;
};

// Parses `argc` arguments from argv[0] into `args`. True when every argument was
// accepted; false at the first rejected one, after printing its message. A null `args`
// gives false; no arguments give true. `inConfigFile` is true for a configuration line.
bool ParseArguments(int argc, char** argv, ArgSet* args, bool inConfigFile);

// Prints the usage text; `argv0` is the program's path as started (may be null).
void Usage(const char* argv0);
