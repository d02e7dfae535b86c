// The update guard with the real program: two runs that update one camera at once, on a
// producer that lets both open it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "started_process.h"
#include "zemflash_env.h"

namespace {

using zemtest::ProcessResult;
using zemtest::StartedProcess;
using zemtest::ZemflashEnv;

const char* const kOne = "examples/ZC-2040M_1.1.0.guf";
const std::string kRefused = "Error: [Dev 0:0] device open fail\n";

// What a run printed after the line that names its log file.
std::string afterLogLine(const std::string& out) {
    return out.rfind("Info: Write log to ", 0) == 0 ? out.substr(out.find('\n') + 1) : out;
}

std::vector<std::string> updateArgs() {
    return {zemtest::BuildDir() + "/zemflash", "-u", kOne, "-d", "0:0", "-y"};
}

// Every log file of `folder` whose name starts with `prefix` (--log adds the pid), as one text.
std::string logsOf(const std::string& folder, const std::string& prefix) {
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind(prefix, 0) == 0) {
            text += zemtest::ReadFile(entry.path().string());
        }
    }
    return text;
}

std::string heldBy(pid_t pid) {
    return "update guard held by process " + std::to_string(pid) + " -- refused";
}

// A run that holds the guard: started, and past its device check once it transfers.
class Holder {
public:
    explicit Holder(const zemtest::ProcessOptions& options)
        : m_process(updateArgs(), options), m_pid(m_process.Pid()) {}
    bool Updating() { return m_process.WaitFor("Progress: Transferring"); }
    pid_t Pid() const { return m_pid; }
    StartedProcess& Process() { return m_process; }

private:
    StartedProcess m_process;
    pid_t m_pid;
};

TEST(UpdateGuard, SecondRunOfTheSameCameraIsRefusedAtOnce) {
    ZemflashEnv env;
    env.Scenario("exclusive-ignored.json"); // the producer lets both runs open the camera
    Holder first(env.options);
    ASSERT_TRUE(first.Updating());

    std::vector<std::string> args = updateArgs();
    args.erase(args.begin());
    args.insert(args.end(), {"--log", env.home.File("second")});
    const ProcessResult second = env.Run(args);
    const ProcessResult firstEnd = first.Process().Finish();

    EXPECT_EQ(firstEnd.exitStatus, 0) << firstEnd.out;
    EXPECT_NE(firstEnd.out.find("Update success.\n"), std::string::npos) << firstEnd.out;
    EXPECT_EQ(second.exitStatus, 1);
    EXPECT_EQ(afterLogLine(second.out), kRefused);
    EXPECT_NE(logsOf(env.home.Path(), "second").find(heldBy(first.Pid())), std::string::npos);
}

} // namespace
