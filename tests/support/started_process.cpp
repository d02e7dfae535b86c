/*
 * Runs a program in the background with one pipe that receives both its standard output and its
 * standard error, and collects what arrives into a growing string. WaitFor and Finish both read
 * through readSome, which closes the read end on end of file or on error, so any later read
 * returns at once. Finish reaps the child and sets the pid to -1, and the destructor checks that
 * pid to decide whether a kill and a reap are still needed.
 */
#include "started_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace zemtest {

StartedProcess::StartedProcess(const std::vector<std::string>& argv,
                               const ProcessOptions& options) {
    int fd[2];
    // O_CLOEXEC keeps both pipe ends out of the executed program. The dup2 copies on 1 and 2 lack
    // the flag, so only those copies stay open in the child.
    if (pipe2(fd, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    // The environment and argument arrays are built before fork, so the child only has to call
    // open, dup2, chdir, execve and _exit.
    std::vector<std::string> envStrings = ChildEnvironment(options);
    std::vector<char*> envp = CStringArray(envStrings);
    std::vector<std::string> args(argv);
    std::vector<char*> argp = CStringArray(args);
    m_pid = fork();
    if (m_pid < 0) {
        close(fd[0]);
        close(fd[1]);
        throw std::runtime_error("fork failed");
    }
    if (m_pid == 0) {
        // Standard input from /dev/null gives the program the empty input that the header
        // promises.
        const int none = open("/dev/null", O_RDONLY);
        dup2(none, 0);
        dup2(fd[1], 1);
        dup2(fd[1], 2);
        if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) {
            // Exit status 127 marks a failed chdir or execve, and the parent sees it through
            // Finish.
            _exit(127);
        }
        execve(argp[0], argp.data(), envp.data());
        _exit(127);
    }
    // Closing the parent's write end lets read return 0 once the child and everything it started
    // have closed theirs.
    close(fd[1]);
    m_out = fd[0];
}

StartedProcess::~StartedProcess() {
    if (m_pid > 0) {
        Kill(SIGKILL);
        Finish();
    }
    if (m_out >= 0) {
        close(m_out);
    }
}

bool StartedProcess::readSome() {
    char buffer[4096];
    ssize_t got = -1;
    // Retries reads that a signal interrupted. When m_out is already closed the loop does not run
    // and got stays -1.
    while (m_out >= 0 && (got = read(m_out, buffer, sizeof buffer)) < 0 && errno == EINTR) {
    }
    if (got <= 0) {
        if (m_out >= 0) {
            close(m_out);
            m_out = -1;
        }
        return false;
    }
    m_output.append(buffer, static_cast<std::size_t>(got));
    return true;
}

bool StartedProcess::WaitFor(const std::string& text) {
    while (m_output.find(text) == std::string::npos) {
        if (!readSome()) {
            // Text that arrived in the last chunk before end of file still counts as found.
            return m_output.find(text) != std::string::npos;
        }
    }
    return true;
}

void StartedProcess::Kill(int signal) {
    if (m_pid > 0) {
        ::kill(m_pid, signal);
    }
}

ProcessResult StartedProcess::Finish() {
    // Drains the output first, so a child blocked on a full pipe can exit before waitpid.
    while (readSome()) {
    }
    ProcessResult result;
    result.out = m_output;
    if (m_pid > 0) {
        int status = 0;
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
        // A child ended by a signal, such as the destructor's SIGKILL, reports -1.
        result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return result;
}

} // namespace zemtest
