/*
 * Forks a child to run a test body with descriptors 1 and 2 redirected into files in the scratch
 * directory, waits for it, then reads both files into a ChildResult. Streams are flushed before
 * fork so the child does not write buffered parent output a second time, and again before _exit,
 * which skips normal cleanup.
 */
#include "ChildProcess.h"

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool Redirect(int fd, const std::string& path) {
    // O_TRUNC empties a capture left in the same directory; after dup2 the extra descriptor is
    // closed because fd now refers to the file.
    int target = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (target < 0) {
        return false;
    }
    bool ok = ::dup2(target, fd) >= 0;
    ::close(target);
    return ok;
}

} // namespace

ChildResult RunInChild(const std::string& scratchDir, const std::function<bool()>& body) {
    const std::string outPath = scratchDir + "/child.out";
    const std::string errPath = scratchDir + "/child.err";
    std::fflush(nullptr);
    std::cout.flush();
    std::cerr.flush();
    pid_t pid = ::fork();
    if (pid == 0) {
        // 2 marks a failed redirection and 1 a body returning false; either leaves passed false.
        int code = 2;
        if (Redirect(1, outPath) && Redirect(2, errPath)) {
            code = body() ? 0 : 1;
        }
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
        ::_exit(code);
    }
    ChildResult result;
    int status = 0;
    // If fork or waitpid fails, the default result with passed false and empty output is returned.
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) {
        return result;
    }
    result.passed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    result.out = ReadFile(outPath);
    result.err = ReadFile(errPath);
    return result;
}
