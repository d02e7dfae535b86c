// zemflash in a real terminal (tmux): the confirmation typed at the prompt, the progress
// line redrawn in place, and the interrupt key ignored only while the update runs.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <unistd.h>

#include "zemflash_env.h"

namespace {

// One tmux server of the test's own, running zemflash in a shell that reports its exit
// status. The shell's INT handler only keeps the shell alive; zemflash itself starts with
// the default action.
class Terminal {
public:
    Terminal(zemtest::ZemflashEnv& env, const std::string& zemflashArgs)
        : m_socket("zemtest-" + std::to_string(getpid()) + "-" + std::to_string(++s_count)) {
        m_options = env.options;
        m_options.setEnv["TERM"] = "xterm";
        m_raw = env.home.File("terminal.raw");
        tmux({"new-session", "-d", "-x", "120", "-y", "50",
              "trap 'true' INT; " + zemtest::BuildDir() + "/zemflash " + zemflashArgs +
                  "; echo EXIT=$?; sleep 600"});
        tmux({"pipe-pane", "-o", "cat >> " + m_raw});
    }
    ~Terminal() { tmux({"kill-server"}); }

    std::string Screen() { return tmux({"capture-pane", "-p", "-S", "-200"}).out; }
    std::string Raw() { return zemtest::ReadFile(m_raw); }
    void Keys(const std::string& keys) { tmux({"send-keys", keys}); }

    // Waits until the screen shows `text`; false after 60 seconds.
    bool WaitFor(const std::string& text) {
        for (int i = 0; i < 600; ++i) {
            if (Screen().find(text) != std::string::npos) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

private:
    zemtest::ProcessResult tmux(std::vector<std::string> args) {
        args.insert(args.begin(), {"/usr/bin/tmux", "-L", m_socket});
        return zemtest::RunProcess(args, m_options);
    }

    static int s_count;
    std::string m_socket;
    std::string m_raw;
    zemtest::ProcessOptions m_options;
};
int Terminal::s_count = 0;

// capture-pane drops the blank at the end of the prompt line.
const char* const kPrompt = "Do you update the device with this update date? [y/n]";

TEST(Terminal, PartialProgressRedrawsOneLineInPlace) {
    zemtest::ZemflashEnv env;
    Terminal term(env, "-u examples/ZC-2040M_1.1.0.guf");
    ASSERT_TRUE(term.WaitFor(kPrompt)) << term.Screen();
    term.Keys("y");
    term.Keys("Enter");
    ASSERT_TRUE(term.WaitFor("EXIT=0")) << term.Screen();

    const std::string screen = term.Screen();
    EXPECT_NE(screen.find("Update success."), std::string::npos) << screen;
    // On screen one progress line per step, with its last percentage.
    std::regex partialLine("(^|\n)Progress: FileUpload [0-9]+%");
    auto lines = std::distance(std::sregex_iterator(screen.begin(), screen.end(), partialLine),
                               std::sregex_iterator());
    EXPECT_EQ(lines, 1) << screen;
    EXPECT_NE(screen.find("\nProgress: FileUpload 100%\n"), std::string::npos) << screen;
    // In the stream, several reports went back to the start of that line.
    const std::string raw = term.Raw();
    std::size_t redraws = 0;
    for (std::size_t at = raw.find("\rProgress: FileUpload "); at != std::string::npos;
         at = raw.find("\rProgress: FileUpload ", at + 1)) {
        ++redraws;
    }
    EXPECT_GE(redraws, 2u) << raw;
}

TEST(Terminal, InterruptIsIgnoredDuringTheUpdateOnly) {
    {
        zemtest::ZemflashEnv env;
        env.Scenario("slow-link.json"); // the upload takes a couple of seconds
        Terminal term(env, "-u examples/ZC-2040M_1.1.0.guf");
        ASSERT_TRUE(term.WaitFor(kPrompt)) << term.Screen();
        term.Keys("y");
        term.Keys("Enter");
        ASSERT_TRUE(term.WaitFor("Progress: FileUpload")) << term.Screen();
        term.Keys("C-c");
        ASSERT_TRUE(term.WaitFor("EXIT=")) << term.Screen();
        const std::string screen = term.Screen();
        EXPECT_NE(screen.find("Update success.\n"), std::string::npos) << screen;
        EXPECT_NE(screen.find("EXIT=0"), std::string::npos) << screen;
    }
    {
        zemtest::ZemflashEnv env;
        Terminal term(env, "-u examples/ZC-2040M_1.1.0.guf");
        ASSERT_TRUE(term.WaitFor(kPrompt)) << term.Screen();
        term.Keys("C-c");
        ASSERT_TRUE(term.WaitFor("EXIT=")) << term.Screen();
        EXPECT_NE(term.Screen().find("EXIT=130"), std::string::npos) << term.Screen();
    }
}

} // namespace
