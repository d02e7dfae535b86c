// The sub-commands of zemguf. Each takes the arguments after its name and returns the exit
// status; results go to standard output, errors to standard error.
#pragma once

#include "GufSign.h"

#include <optional>
#include <string>
#include <vector>

namespace zemguf {

int Pack(const std::vector<std::string>& args);
int Show(const std::vector<std::string>& args);
int Verify(const std::vector<std::string>& args);
int Sign(const std::vector<std::string>& args);

// Removes --key, --cert and --chain with their files from `args` and reads those files.
// Nothing when none is given; std::exception when only some are or a file cannot be read.
std::optional<SigningIdentity> TakeSigningOptions(std::vector<std::string>& args);

// "zemguf: " + message on standard error.
void PrintError(const std::string& message);

} // namespace zemguf
