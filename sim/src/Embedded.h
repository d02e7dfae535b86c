// Files built into the producer: the camera descriptions and the default scenario.
#pragma once

#include <cstddef>
#include <string_view>

namespace ZemSim {

struct EmbeddedFile {
    const char* name; // file name without folder, e.g. "ZemSimCamera.xml"
    const unsigned char* data;
    size_t size;
    std::string_view text() const { return {reinterpret_cast<const char*>(data), size}; }
};

// The file of that name, or null.
const EmbeddedFile* FindEmbedded(std::string_view name);

} // namespace ZemSim
