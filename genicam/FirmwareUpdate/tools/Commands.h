// The sub-commands of zemguf. Each takes the arguments after its name and returns the exit
// status; results go to standard output, errors to standard error.
#pragma once

#include <string>
#include <vector>

namespace zemguf {

int Pack(const std::vector<std::string>& args);
int Show(const std::vector<std::string>& args);
int Verify(const std::vector<std::string>& args);

// "zemguf: " + message on standard error.
void PrintError(const std::string& message);

} // namespace zemguf
