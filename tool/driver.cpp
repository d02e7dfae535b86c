/*
 * Runs one zemflash operation. It parses the arguments, checks that exactly one of device list,
 * file info or update was asked for, optionally starts the library log, initialises the library
 * and dispatches. Each operation opens the transport and devices through the selection functions,
 * which stay open until a scope guard releases them when run returns or throws. A silent update
 * clears g_OutStream only after its device is open. Each path ends in exit status 0 or 1, and a
 * failed write to standard output also yields 1.
 */
#include "driver.h"

#include <exception>
#include <iostream>
#include <string>
#include <unistd.h>

#include "ZemCam/Lib.h"
#include "args.h"
#include "location.h"
#include "operations.h"
#include "output.h"

namespace {

// Starts the log named after --log, the process id and ".csv". Failure is reported and
// the run goes on.
void startLog(const ArgSet& args) {
    ZemCam::SetLogLevel(args.logLevel);
    ZemCam::SetLogAttr(ZemCam::Location, true);
    ZemCam::SetLogAttr(ZemCam::Timestamp, true);
    // Example: --log run with process id 4321 gives "run.4321.csv", so concurrent runs write
    // separate files.
    const std::string name =
        std::string(args.logFile) + "." + std::to_string(static_cast<long>(getpid())) + ".csv";
    if (ZemCam::StartLog(name.c_str(), false) == ZemCam::OK) {
        PrintLine("Info: Write log to " + name + ", level=" + ZemCam::ToString(args.logLevel));
    } else {
        PrintLine("Error: log file '" + name + "' open fail.");
    }
}

int runDeviceList(const ArgSet& args) {
    if (!OpenTransport(args.ctiFile)) {
        return 1;
    }
    ShowDeviceTree(GetTransport());
    return 0;
}

int runFileInfo(ArgSet& args) {
    if (args.files.empty()) {
        PrintLine("Error: no update files specified");
        return 1;
    }
    std::vector<ZemCam::Device*> devices;
    // With --no-test no device is opened, so match filtering is switched off and every record is
    // shown.
    if (args.noTest) {
        args.matchOnly = false;
    } else {
        if (!OpenTransport(args.ctiFile)) {
            return 1;
        }
        // Without --device every device that opens is tested. A named device that fails only
        // warns, so the others are still tested.
        if (args.devices.empty()) {
            devices = OpenAllDevices();
        } else {
            for (const auto& location : args.devices) {
                ZemCam::Device* device = OpenDevice(location.first, location.second);
                if (device) {
                    devices.push_back(device);
                } else {
                    PrintLine("Warning: " + GetLocationStr(location.first, location.second) +
                              " open fail");
                }
            }
        }
    }
    ShowFileAndTest(args.files, devices, args.allInfo, args.matchOnly, args.ignoreVersion);
    return 0;
}

int runUpdate(ArgSet& args) {
    // Silent implies no prompt, since with output off a prompt could not be seen.
    if (args.silent) {
        args.noPrompt = true;
    }
    if (args.files.size() != 1) {
        PrintLine("Error: only one update file must be specified");
        return 1;
    }
    // No device means the first one that opens. More than one is rejected because one update
    // targets one device.
    if (args.devices.size() > 1) {
        PrintLine("Error: too many devices specified");
        return 1;
    }
    if (!OpenTransport(args.ctiFile)) {
        return 1;
    }
    ZemCam::Device* target = nullptr;
    if (args.devices.empty()) {
        target = OpenFirstDevice(true);
        if (!target) {
            PrintLine("Error: device open fail");
            return 1;
        }
    } else {
        const auto& location = args.devices.front();
        target = OpenDevice(location.first, location.second, true);
        if (!target) {
            PrintLine("Error: " + GetLocationStr(location.first, location.second) +
                      " device open fail");
            return 1;
        }
    }
    // Cleared only here, so the open errors above are still printed.
    if (args.silent) {
        g_OutStream = nullptr;
    }
    return ExecUpdate(target, args.files[0], args.index, args.ignoreVersion, args.noPrompt) ? 0 : 1;
}

// The transport, interfaces and devices stay open for the whole run and are freed when it
// ends, whichever way it ends.
struct SelectionRelease {
    ~SelectionRelease() { ReleaseSelection(); }
};

int run(int argc, char** argv) {
    // Declared first so it is destroyed last, after every early return or exception below.
    SelectionRelease release;
    ArgSet args;
    g_OutStream = &std::cout;
    // Records whether standard input (descriptor 0) is a terminal.
    g_IsInteractive = isatty(0) != 0;

    // Skips argv[0], the program path. On rejection the parser has already printed the reason.
    if (!ParseArguments(argc - 1, argv + 1, &args, false)) {
        return 1;
    }
    if (args.help) {
        // Help prints usage and still exits with 1.
        Usage(argc > 0 ? argv[0] : nullptr);
        return 1;
    }
    // Example: --file-info together with --update gives 2 and is rejected; none at all shows
    // usage.
    const int operations = int(args.deviceList) + int(args.fileInfo) + int(args.update);
    if (operations == 0) {
        Usage(argc > 0 ? argv[0] : nullptr);
        return 1;
    }
    if (operations > 1) {
        PrintLine("Error: only one of --device-list, --file-info, --update' must be specified");
        return 1;
    }
    if (args.logFile) {
        try {
            startLog(args);
        } catch (const std::exception& e) {
            PrintLine(std::string("Fatal: ") + e.what());
            return 1;
        }
    }
    // Reached only once arguments and log are settled, so the early error exits never initialise
    // the library.
    ZemCam::LibInit();

    if (args.deviceList) {
        return runDeviceList(args);
    }
    if (args.fileInfo) {
        return runFileInfo(args);
    }
    return runUpdate(args);
}

} // namespace

int RunZemflash(int argc, char** argv) {
    // A failure to write the program's own output ends the run at once.
    std::cout.exceptions(std::ios_base::badbit);
    try {
        return run(argc, argv);
    } catch (const std::ios_base::failure&) {
        return 1;
    }
}
