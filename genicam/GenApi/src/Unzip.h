// Unpacking of zipped descriptions, from memory.
#pragma once

#include <cstddef>
#include <string>

namespace GenApi_3_2 {
namespace detail {

// Largest description a zip may expand to.
constexpr std::size_t kMaxUnzippedSize = 128u * 1024u * 1024u;

// The one member of a zip archive. Raises a GenericException when the data is not a zip,
// is corrupt, holds no member or several, or expands beyond kMaxUnzippedSize.
std::string UnzipSingleMember(const void* data, std::size_t size);

} // namespace detail
} // namespace GenApi_3_2
