// Size limits of update files. They keep a crafted file (a zip bomb, a huge member) from
// exhausting memory; real update files stay far below them.
#pragma once

#include <cstdint>

namespace GenApi_3_2::Guf {

// package.zip is held in memory while a file is read or applied, so that what is checked
// (its hash, its payloads) is what is applied, even if the file changes meanwhile.
constexpr std::uint64_t kMaxPackageBytes = 512ull << 20;
// Control.xml, expanded.
constexpr std::uint64_t kMaxControlXmlBytes = 16ull << 20;
// One payload, expanded. Payloads are never held whole: they stream from package.zip in
// chunks of kPayloadChunkBytes, when checked and again when their step uploads them.
constexpr std::uint64_t kMaxPayloadBytes = 256ull << 20;
constexpr std::uint64_t kPayloadChunkBytes = 64ull << 10;
// META-INF/signature.p7s: a signature with a few certificates takes a few kilobytes.
constexpr std::uint64_t kMaxSignatureBytes = 1ull << 20;

// What one update file can make the program hold at once: package.zip, Control.xml expanded
// and one payload chunk (the records parsed from Control.xml are of the order of its size).
// However many payloads a file has and however large they claim to be, this does not grow:
// 528 MiB and a little, which a machine that flashes cameras has, while a file that needs
// more is refused before it is unpacked. Running out of memory below this bound is reported
// as BadAllocException "... needs more memory than available".
constexpr std::uint64_t kMaxFileMemoryBytes =
    kMaxPackageBytes + kMaxControlXmlBytes + kPayloadChunkBytes;

} // namespace GenApi_3_2::Guf
