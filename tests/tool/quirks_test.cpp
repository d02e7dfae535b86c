// zemflash against producers that behave like some of the field's: each quirk of the
// simulated producer, with the list, the file information and an update run for real, and
// the producer's cause in the log.
#include <gtest/gtest.h>

#include <dirent.h>

#include <string>

#include "zemflash_env.h"

namespace {

const char* const kOne = "examples/ZC-2040M_1.1.0.guf";

// Everything the run wrote to its log (the file name gets the pid added).
std::string LogText(const zemtest::TempDir& dir) {
    std::string text;
    if (DIR* d = opendir(dir.Path().c_str())) {
        while (dirent* e = readdir(d)) {
            if (std::string(e->d_name).rfind("log", 0) == 0) {
                text += zemtest::ReadFile(dir.File(e->d_name));
            }
        }
        closedir(d);
    }
    return text;
}

TEST(ZemflashQuirks, EachQuirkStillListsShowsAndUpdatesWithItsCauseLogged) {
    struct Case {
        const char* name;
        const char* producerFaults;
        const char* deviceFaults;
        const char* logged; // in the update's log
    };
    const Case cases[] = {
        // A sticky error would fail every later call had the failure not been read.
        {"sticky last error", R"({"lastError": "sticky"})", R"({"noVersionInfo": true})",
         "GenTL GCGetPortURLInfo failed: NOT_AVAILABLE -- NOT_AVAILABLE in GCGetPortURLInfo"},
        {"no TLGetInfo", R"({"tlInfo": "notImplemented"})", "{}",
         "GenTL TLGetInfo failed: NOT_IMPLEMENTED -- NOT_IMPLEMENTED in TLGetInfo"},
        {"URL information is the URL only", "{}", R"({"urlInfo": "urlOnly"})",
         "GenTL GCGetPortURLInfo failed: NOT_IMPLEMENTED -- NOT_IMPLEMENTED in GCGetPortURLInfo"},
        {"URL with four slashes", "{}", R"({"url": "fourSlashes"})",
         "Device #0:0 URL Info=Local:////Zemtec_ZemSimCamera_1_0_0.xml;100000;"},
        {"no DevClose", "{}", R"({"devClose": "notImplemented"})",
         "Device #0:0 close fail -- NOT_IMPLEMENTED"},
        {"device information differs", "{}", R"({"deviceInfo": "differs"})", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zemtest::ZemflashEnv env;
        const std::string scenario =
            std::string(R"({"faults": )") + c.producerFaults +
            R"(, "interfaces": [{"id": "CXP0", "devices": [{"id": "CXP0-Dev0", "faults": )" +
            c.deviceFaults + "}]}]}";
        env.options.setEnv["ZEMSIM_SCENARIO"] = env.home.Write("scenario.json", scenario);

        zemtest::ProcessResult r = env.Run({"-l"});
        EXPECT_EQ(r.exitStatus, 0) << r.out << r.err;
        // The camera's own serial number, whatever the producer lists.
        EXPECT_NE(r.out.find("[Dev 0:0] ZC-2040M"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("SerialNumber    : ZS0000000\n"), std::string::npos) << r.out;

        r = env.Run({"-f", kOne});
        EXPECT_EQ(r.exitStatus, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("[Dev 0:0] ZC-2040M Version: 1.0.0"), std::string::npos) << r.out;

        zemtest::TempDir logs;
        r = env.Run({"-u", kOne, "-y", "-d", "0:0", "--log", logs.File("log")});
        EXPECT_EQ(r.exitStatus, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("Update success."), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("Version         : 1.1.0"), std::string::npos) << r.out;
        const std::string log = LogText(logs);
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    }
}

} // namespace
