// Runs a program as a user would, with its own environment and standard input, and
// collects what it printed on each stream and how it ended.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace zemtest {

struct ProcessResult {
    int exitStatus = -1; // exit code, or -1 when killed by a signal
    std::string out;
    std::string err;
};

struct ProcessOptions {
    std::map<std::string, std::string> setEnv; // added to (or replacing in) the environment
    std::vector<std::string> unsetEnv;
    std::string input;     // written to standard input, which is then closed
    std::string directory; // working directory; empty = current
};

// The environment a child started with `options` gets: ours, changed as they say.
std::vector<std::string> ChildEnvironment(const ProcessOptions& options);

// Pointers to the texts of `strings`, ended by a null pointer, as execve wants them; valid while
// `strings` lives unchanged.
std::vector<char*> CStringArray(std::vector<std::string>& strings);

ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {});

// Folder of the build tree and of the sources, from the environment ctest sets.
std::string BuildDir();
std::string SourceDir();
std::string SharedDir();

} // namespace zemtest
