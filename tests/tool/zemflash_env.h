// Runs the real zemflash against the simulated producer, with a home folder and camera
// state of the test's own, from the build folder so that paths print short.
#pragma once

#include <string>
#include <vector>

#include "process.h"
#include "sim_producer.h"
#include "tempdir.h"

namespace zemtest {

class ZemflashEnv {
public:
    ZemflashEnv() {
        options.directory = BuildDir();
        options.setEnv["ZEMCAM_CTI"] = SimPath();
        options.setEnv["HOME"] = home.Path();
        options.setEnv["ZEMSIM_STATE"] = home.File("state");
        // Update guards of the test's own; two runs share them only when a test says so.
        options.setEnv["ZEMCAM_LOCK_DIR"] = home.File("locks");
        options.unsetEnv = {"ZEMSIM_SCENARIO", "ZEMCAM_LOG4CPP_CONFIG"};
    }
    // Uses tests/tool/scenarios/NAME instead of the built-in scenario.
    void Scenario(const std::string& name) {
        options.setEnv["ZEMSIM_SCENARIO"] = SourceDir() + "/tests/tool/scenarios/" + name;
    }
    ProcessResult Run(std::vector<std::string> args, const std::string& input = "") {
        args.insert(args.begin(), BuildDir() + "/zemflash");
        ProcessOptions o = options;
        o.input = input;
        return RunProcess(args, o);
    }

    TempDir home;
    ProcessOptions options;
};

} // namespace zemtest
