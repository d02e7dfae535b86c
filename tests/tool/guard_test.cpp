// The update guard with the real program: two runs that update one camera at once, on a
// producer that lets both open it, of one user or of two, and a run killed midway.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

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

TEST(UpdateGuard, KilledHolderLeavesTheCameraFree) {
    ZemflashEnv env;
    env.Scenario("exclusive-ignored.json");
    Holder killed(env.options);
    ASSERT_TRUE(killed.Updating());
    killed.Process().Kill(SIGKILL);
    EXPECT_EQ(killed.Process().Finish().exitStatus, -1);

    // The killed run may have got the new firmware in already.
    std::vector<std::string> args = updateArgs();
    args.erase(args.begin());
    args.push_back("-v");
    const ProcessResult next = env.Run(args);
    EXPECT_EQ(next.exitStatus, 0) << next.out;
    EXPECT_NE(next.out.find("Update success.\n"), std::string::npos) << next.out;
}

// Root holds the guard and user nobody (65534) is refused; then nobody takes the same lock
// file, which root's run created.
TEST(UpdateGuard, RunOfAnotherUserIsRefused) {
    const char* const setpriv = "/usr/bin/setpriv";
    if (::geteuid() != 0) {
        GTEST_SKIP() << "running as another user needs root";
    }
    if (::access(setpriv, X_OK) != 0) {
        GTEST_SKIP() << "setpriv is not installed";
    }
    // Folders both users reach: a fresh lock folder as the library makes it, and a home.
    zemtest::TempDir top;
    const std::string locks = top.File("locks");
    const std::string other = top.File("nobody");
    ASSERT_EQ(::chmod(top.Path().c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(locks.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(locks.c_str(), 01777), 0);
    ASSERT_EQ(::mkdir(other.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(other.c_str(), 0777), 0);

    ZemflashEnv env;
    env.Scenario("exclusive-ignored.json");
    env.options.setEnv["ZEMCAM_LOCK_DIR"] = locks;
    zemtest::ProcessOptions asNobody = env.options;
    asNobody.setEnv["HOME"] = other;
    asNobody.setEnv["ZEMSIM_STATE"] = other + "/state";
    auto runAsNobody = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {setpriv, "--reuid=65534", "--regid=65534", "--clear-groups",
                                   zemtest::BuildDir() + "/zemflash"});
        return zemtest::RunProcess(args, asNobody);
    };
    const ProcessResult probe = runAsNobody({"-l"});
    if (probe.exitStatus != 0 || probe.out.find("ZC-2040M") == std::string::npos) {
        GTEST_SKIP() << "user nobody cannot run the build or reach its files here: " << probe.out
                     << probe.err;
    }

    Holder first(env.options);
    ASSERT_TRUE(first.Updating());
    const ProcessResult second =
        runAsNobody({"-u", kOne, "-d", "0:0", "-y", "--log", other + "/second"});
    const ProcessResult firstEnd = first.Process().Finish();
    EXPECT_EQ(firstEnd.exitStatus, 0) << firstEnd.out;
    EXPECT_EQ(second.exitStatus, 1);
    EXPECT_EQ(afterLogLine(second.out), kRefused);
    EXPECT_NE(logsOf(other, "second").find(heldBy(first.Pid())), std::string::npos);

    // The lock file root's run created is open to every user, whatever root's umask.
    for (const auto& entry : std::filesystem::directory_iterator(locks)) {
        struct stat st {};
        ASSERT_EQ(::stat(entry.path().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0666u) << entry.path();
    }
    const ProcessResult later = runAsNobody({"-u", kOne, "-d", "0:0", "-y"});
    EXPECT_EQ(later.exitStatus, 0) << later.out;
    EXPECT_NE(later.out.find("Update success.\n"), std::string::npos) << later.out;
}

} // namespace
