// Building update files: zip archives in memory, and the two-level update file layout
// (payloads and Control.xml deflated in package.zip, every outer member stored).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zemguf {

struct ZipEntry {
    std::string name;
    std::string data;
    bool deflate = false;
};

// The bytes of a zip archive holding the entries in order. std::runtime_error on failure.
std::string MakeZip(const std::vector<ZipEntry>& entries);
// The entries of a zip archive in order, with their expanded bytes and whether they were
// deflated. std::runtime_error when the bytes are no readable archive.
std::vector<ZipEntry> ReadZip(const std::string& bytes);

struct GufContents {
    std::string controlXml;
    // (path inside package.zip, bytes)
    std::vector<std::pair<std::string, std::string>> payloads;
    // The bytes of META-INF/signature.p7s, when the file is signed.
    std::optional<std::string> signature;
};

std::string MakeGuf(const GufContents& contents);

// Whole-file helpers; std::runtime_error naming the path on failure.
std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& bytes);

} // namespace zemguf
