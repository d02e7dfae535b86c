// Size limits of update files. They keep a crafted file (a zip bomb, a huge member) from
// exhausting memory; real update files stay far below them.
#pragma once

#include <cstdint>

namespace GenApi_3_2::Guf {

// package.zip is held in memory while a file is read.
constexpr std::uint64_t kMaxPackageBytes = 512ull << 20;
// Control.xml, expanded.
constexpr std::uint64_t kMaxControlXmlBytes = 16ull << 20;
// One payload, expanded.
constexpr std::uint64_t kMaxPayloadBytes = 256ull << 20;

} // namespace GenApi_3_2::Guf
