/*
 * Starts a program with fork and execve, wires pipes to its standard input, output and error, and
 * collects its output and exit status. ChildEnvironment and CStringArray build the environment and
 * argument arrays before the fork, so the child only duplicates descriptors, changes folder and
 * executes. The parent then polls the three pipes in one loop, writing input while it reads both
 * outputs, until both output pipes are closed. It then waits for the child.
 */
#include "process.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zemtest {

namespace {

struct Pipe {
    int fd[2] = {-1, -1};
    Pipe() {
        // O_CLOEXEC keeps the pipe ends out of the executed program; the copies dup2 makes on 0, 1
        // and 2 do not carry the flag and survive the exec.
        if (pipe2(fd, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe failed");
        }
    }
    ~Pipe() {
        closeEnd(0);
        closeEnd(1);
    }
    void closeEnd(int i) {
        if (fd[i] >= 0) {
            close(fd[i]);
            fd[i] = -1;
        }
    }
};

std::string envOr(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    // An empty value counts as unset and gives the fallback.
    return value && value[0] ? value : fallback;
}

} // namespace

std::vector<std::string> ChildEnvironment(const ProcessOptions& options) {
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        // An entry without '=' is taken whole as its name.
        std::string name = entry.substr(0, entry.find('='));
        // Variables named in setEnv are dropped here and added again below with their new value,
        // so none appears twice.
        bool drop = options.setEnv.count(name) > 0;
        for (const auto& u : options.unsetEnv) {
            drop = drop || u == name;
        }
        if (!drop) {
            envStrings.push_back(entry);
        }
    }
    for (const auto& kv : options.setEnv) {
        envStrings.push_back(kv.first + "=" + kv.second);
    }
    return envStrings;
}

std::vector<char*> CStringArray(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (auto& s : strings) {
        pointers.push_back(s.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
    Pipe in, out, err;
    // Build everything the child needs before forking: only async-signal-safe calls after.
    std::vector<std::string> envStrings = ChildEnvironment(options);
    std::vector<char*> envp = CStringArray(envStrings);
    std::vector<std::string> args(argv);
    std::vector<char*> argp = CStringArray(args);

    pid_t pid = fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        dup2(in.fd[0], 0);
        dup2(out.fd[1], 1);
        dup2(err.fd[1], 2);
        if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) {
            _exit(127);
        }
        // execve does no PATH search, so argv[0] must be a path to the program.
        execve(argp[0], argp.data(), envp.data());
        // 127 covers both a failed chdir and a failed execve, and cannot be told apart from a
        // program that exits with 127 itself.
        _exit(127);
    }
    // The parent closes the child's ends, so its reads see end of file once the child has gone,
    // and the child sees end of input once in is closed.
    in.closeEnd(0);
    out.closeEnd(1);
    err.closeEnd(1);

    // Feed the input and drain both outputs together so that no pipe fills up.
    signal(SIGPIPE, SIG_IGN);
    // SIGPIPE is now ignored for the whole process, so writing to a child that closed its input
    // makes write fail instead of ending the test run.
    ProcessResult result;
    std::size_t written = 0;
    if (options.input.empty()) {
        // With no input, standard input is closed at once and the child sees end of file.
        in.closeEnd(1);
    }
    // The loop ends once both outputs are closed; any input still unwritten at that point is not
    // sent.
    while (out.fd[0] >= 0 || err.fd[0] >= 0) {
        pollfd fds[3];
        int n = 0;
        int outIdx = -1, errIdx = -1, inIdx = -1;
        if (out.fd[0] >= 0) {
            fds[n] = {out.fd[0], POLLIN, 0};
            outIdx = n++;
        }
        if (err.fd[0] >= 0) {
            fds[n] = {err.fd[0], POLLIN, 0};
            errIdx = n++;
        }
        if (in.fd[1] >= 0) {
            fds[n] = {in.fd[1], POLLOUT, 0};
            inIdx = n++;
        }
        if (poll(fds, static_cast<nfds_t>(n), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        auto drain = [&](int idx, Pipe& p, std::string& sink) {
            // POLLHUP and POLLERR also lead to a read, which returns 0 or fails and closes the
            // end.
            if (idx < 0 || !(fds[idx].revents & (POLLIN | POLLHUP | POLLERR))) {
                return;
            }
            char buffer[65536];
            ssize_t got = read(p.fd[0], buffer, sizeof buffer);
            if (got > 0) {
                sink.append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                p.closeEnd(0);
            }
        };
        drain(outIdx, out, result.out);
        drain(errIdx, err, result.err);
        if (inIdx >= 0 && (fds[inIdx].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t put =
                write(in.fd[1], options.input.data() + written, options.input.size() - written);
            if (put > 0) {
                written += static_cast<std::size_t>(put);
            }
            // A failed write, or all input written, closes the pipe and ends the child's input.
            if (put < 0 || written >= options.input.size()) {
                in.closeEnd(1);
            }
        }
    }
    int status = 0;
    // waitpid is retried while a signal interrupts it.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string BuildDir() {
    return envOr("ZEM_BUILD_DIR", ".");
}
std::string SourceDir() {
    return envOr("ZEM_SOURCE_DIR", ".");
}
std::string SharedDir() {
    return envOr("ZEM_SHARED_DIR", "../shared");
}

} // namespace zemtest
