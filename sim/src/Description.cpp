/*
 * Produces the GenICam description bytes a camera serves and the Local URL that points at them.
 * BuildDescription takes either the scenario's file unchanged or the embedded XML with its version
 * attributes and FileAccessBuffer length rewritten, zips the latter when asked, then checks the
 * size against the register window and stores a SHA-1 of the final bytes. LocalUrl formats the
 * address, the optional length and the schema version of such a description.
 */
#include "Description.h"

#include "Embedded.h"
#include "Zip.h"

#include <openssl/sha.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace ZemSim {
namespace {

constexpr const char kBuiltIn[] = "ZemSimCamera.xml";
constexpr const char kVersionAttributes[] =
    " MajorVersion=\"1\" MinorVersion=\"0\" SubMinorVersion=\"0\"";

// Replaces only the first match. The embedded text is part of the program, so a missing match is
// reported as a logic_error.
void replaceOnce(std::string* text, const std::string& from, const std::string& to) {
    const auto at = text->find(from);
    if (at == std::string::npos)
        throw std::logic_error("built-in description lacks '" + from + "'");
    text->replace(at, from.size(), to);
}

std::string builtInText(const std::array<uint16_t, 3>& v, uint32_t fileBufferLength) {
    const auto* file = FindEmbedded(kBuiltIn);
    if (file == nullptr)
        throw std::logic_error("built-in description missing");
    std::string text(file->text());
    replaceOnce(&text, kVersionAttributes,
                " MajorVersion=\"" + std::to_string(v[0]) + "\" MinorVersion=\"" +
                    std::to_string(v[1]) + "\" SubMinorVersion=\"" + std::to_string(v[2]) + "\"");
    // The length is the first <Length> element after the FileAccessBuffer register node. If an
    // earlier find fails, the later finds start at npos and return npos too, so the one check
    // below covers all three.
    const auto node = text.find("<Register Name=\"FileAccessBuffer\"");
    const auto open = text.find("<Length>", node);
    const auto close = text.find("</Length>", open);
    if (node == std::string::npos || open == std::string::npos || close == std::string::npos)
        throw std::logic_error("built-in description lacks the FileAccessBuffer length");
    // 8 is the size of "<Length>", so only the text between the tags changes:
    // "<Length>4096</Length>" with a buffer length of 65536 becomes "<Length>65536</Length>".
    text.replace(open + 8, close - open - 8, std::to_string(fileBufferLength));
    return text;
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read description file " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string baseName(const std::string& path) {
    // Only '/' separates folders: "descriptions/cam.zip" gives "cam.zip", and a path without '/'
    // is returned whole.
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

Description BuildDescription(const DescriptionOptions& options,
                             const std::array<uint16_t, 3>& fileVersion,
                             uint32_t fileBufferLength) {
    Description d;
    d.fileVersion = {fileVersion[0], fileVersion[1], fileVersion[2]};
    if (!options.file.empty()) {
        // A file of the scenario's own is served as it stands, whatever it holds.
        d.bytes = readFile(options.file);
        d.fileName = baseName(options.file);
        // Zip files start with the bytes "PK", so the flag follows the content, not the file name;
        // a file shorter than two bytes counts as unzipped.
        d.zipped = d.bytes.size() > 1 && d.bytes[0] == 'P' && d.bytes[1] == 'K';
    } else {
        const auto text = builtInText(fileVersion, fileBufferLength);
        // With version {1, 0, 0} the stem ends in "_1_0_0", and the file name is that stem plus
        // ".zip" or ".xml".
        const std::string stem = "Zemtec_ZemSimCamera_" + std::to_string(fileVersion[0]) + "_" +
                                 std::to_string(fileVersion[1]) + "_" +
                                 std::to_string(fileVersion[2]);
        std::vector<uint8_t> xml(text.begin(), text.end());
        if (options.zipped) {
            d.bytes = ZipSingleFile(stem + ".xml", xml);
            d.fileName = stem + ".zip";
            d.zipped = true;
        } else {
            d.bytes = std::move(xml);
            d.fileName = stem + ".xml";
        }
    }
    // A description of exactly kDescriptionMaxSize bytes is accepted; one byte more throws.
    if (d.bytes.size() > kDescriptionMaxSize)
        throw std::runtime_error("description file larger than its register window");
    // The hash covers the bytes as served, zipped or not.
    SHA1(d.bytes.data(), d.bytes.size(), d.sha1.data());
    return d;
}

std::string LocalUrl(const Description& d, bool withLength) {
    char where[64];
    if (withLength)
        std::snprintf(where, sizeof where, ";%llX;%zX", (unsigned long long)kDescriptionAddress,
                      d.bytes.size());
    else
        std::snprintf(where, sizeof where, ";%llX", (unsigned long long)kDescriptionAddress);
    // The schema's third number is always 0, so the default schemaVersion {1, 1} gives
    // "?SchemaVersion=1.1.0".
    return "Local:" + d.fileName + where + "?SchemaVersion=" + std::to_string(d.schemaVersion[0]) +
           "." + std::to_string(d.schemaVersion[1]) + ".0";
}

} // namespace ZemSim
