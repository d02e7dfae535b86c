// A program started in the background, for tests that need two runs at once: its merged
// standard output and error are read as they come, and it can be killed midway.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "process.h"

namespace zemtest {

class StartedProcess {
public:
    // Starts `argv` with `options` (its input is ignored: standard input is empty).
    StartedProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {});
    // Kills the program if it still runs and reaps it.
    ~StartedProcess();
    StartedProcess(const StartedProcess&) = delete;
    StartedProcess& operator=(const StartedProcess&) = delete;

    pid_t Pid() const { return m_pid; }
    // Reads until the output holds `text` (true) or the program closed its output (false).
    bool WaitFor(const std::string& text);
    // Sends `signal` to the program.
    void Kill(int signal);
    // Reads the rest and waits for the end; the output printed so far is in `out`.
    ProcessResult Finish();

private:
    bool readSome();
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_output;
};

} // namespace zemtest
