// Zip archives in memory, for zipped camera descriptions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ZemSim {

// An archive holding one file of that name and content. Throws std::runtime_error.
std::vector<uint8_t> ZipSingleFile(const std::string& name, const std::vector<uint8_t>& content);

} // namespace ZemSim
