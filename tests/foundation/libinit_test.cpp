/*
 * Runs the libinit_probe program as a child process under chosen environment variables and checks
 * what it prints and logs. A user log4cpp file named by ZEMCAM_LOG4CPP_CONFIG must replace any
 * earlier GENICAM_LOG_CONFIG_V3_2 value and receive GenICam's log. An empty or absent variable
 * must leave the GenICam variable unset and print nothing. When the probe gets a log file
 * argument, each of its two LibInit calls must be logged.
 */
#include <gtest/gtest.h>

#include <string>

#include "process.h"
#include "tempdir.h"

namespace {

std::string probe() {
    return zemtest::BuildDir() + "/tests/libinit_probe";
}

TEST(LibInit, UserConfigurationIsHandedToGenICamAndUsedAtFirstUse) {
    zemtest::TempDir dir;
    const std::string logFile = dir.File("genicam.log");
    // The pattern %m%n writes just the message and a newline, so the log file can be compared
    // whole at the end.
    const std::string config =
        dir.Write("log4cpp.properties", "log4cpp.rootCategory=DEBUG, F\n"
                                        "log4cpp.appender.F=org.apache.log4cpp.FileAppender\n"
                                        "log4cpp.appender.F.fileName=" +
                                            logFile +
                                            "\n"
                                            "log4cpp.appender.F.layout=org.apache.log4cpp."
                                            "PatternLayout\n"
                                            "log4cpp.appender.F.layout.ConversionPattern=%m%n\n");
    zemtest::ProcessOptions options;
    options.setEnv["ZEMCAM_LOG4CPP_CONFIG"] = config;
    // A stale value, so the output check proves LibInit overwrote it rather than keeping it.
    options.setEnv["GENICAM_LOG_CONFIG_V3_2"] = "/elsewhere/old.properties";
    zemtest::ProcessResult r = zemtest::RunProcess({probe()}, options);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.out, "GENICAM_LOG_CONFIG_V3_2=" + config + "\n");
    EXPECT_EQ(r.err, "");
    // GCLOG_ERROR in the probe reaches this file only if GenICam read the user configuration.
    EXPECT_EQ(zemtest::ReadFile(logFile), "probe error message\n");
}

TEST(LibInit, BuiltInConfigurationPrintsNothing) {
    // Covers the variable set to an empty string and the variable absent altogether.
    for (const char* value : {static_cast<const char*>(""), static_cast<const char*>(nullptr)}) {
        zemtest::ProcessOptions options;
        if (value) {
            options.setEnv["ZEMCAM_LOG4CPP_CONFIG"] = value;
        } else {
            options.unsetEnv.push_back("ZEMCAM_LOG4CPP_CONFIG");
        }
        options.unsetEnv.push_back("GENICAM_LOG_CONFIG_V3_2");
        zemtest::ProcessResult r = zemtest::RunProcess({probe()}, options);
        EXPECT_EQ(r.exitStatus, 0);
        EXPECT_EQ(r.out, "GENICAM_LOG_CONFIG_V3_2=(unset)\n");
        EXPECT_EQ(r.err, "");
    }
}

TEST(LibInit, EveryCallIsLoggedWhenALogIsOpen) {
    zemtest::TempDir dir;
    const std::string log = dir.File("zem.csv");
    zemtest::ProcessResult r = zemtest::RunProcess({probe(), log});
    EXPECT_EQ(r.exitStatus, 0);
    const std::string text = zemtest::ReadFile(log);
    // The probe calls LibInit twice, so this line must appear twice; the second search starts just
    // past the first match.
    const std::string line = "Info,,,,\"LibInit() is called.\"\n";
    std::size_t first = text.find(line);
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_NE(text.find(line, first + 1), std::string::npos) << text;
}

} // namespace
