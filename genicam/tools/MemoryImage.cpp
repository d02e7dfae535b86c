/*
 * Builds a read-only register space from a file: Load turns a raw binary file or a text listing
 * into address-tagged byte segments, appended in the order found. Read zero-fills the caller's
 * buffer and copies in the overlapping part of each segment in turn, so later segments win where
 * they overlap and unlisted addresses read as zero. Each Read adds to the read and byte counters;
 * Write always throws.
 */
#include "MemoryImage.h"

#include <GCBase/Exception.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// Reads the whole file as bytes; false only when it cannot be opened.
bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Case-insensitive, so "IMAGE.BIN" is also loaded raw.
bool endsWithBin(const std::string& s) {
    if (s.size() < 4) {
        return false;
    }
    std::string tail = s.substr(s.size() - 4);
    for (char& c : tail) {
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return tail == ".bin";
}

} // namespace

bool MemoryImage::Load(const std::string& spec, std::string& error) {
    std::string path = spec;
    std::uint64_t base = 0;
    // A "@BASE" suffix is split off only when all of it parses as a number (decimal, octal or 0x
    // hex): "dump.bin@0x1000" gives base 4096; otherwise the whole spec is the path. Only raw
    // images use the base.
    std::size_t at = path.rfind('@');
    if (at != std::string::npos && at > 0) {
        char* end = nullptr;
        std::uint64_t b = std::strtoull(path.c_str() + at + 1, &end, 0);
        if (end != path.c_str() + at + 1 && *end == '\0') {
            base = b;
            path.resize(at);
        }
    }
    std::string contents;
    if (!readFile(path, contents)) {
        error = "cannot read memory image '" + path + "'";
        return false;
    }
    if (endsWithBin(path)) {
        m_segments.push_back({base, std::vector<std::uint8_t>(contents.begin(), contents.end())});
        return true;
    }
    std::istringstream lines(contents);
    std::string line;
    int lineNo = 0;
    while (std::getline(lines, line)) {
        ++lineNo;
        std::size_t quote = line.find('"');
        std::size_t hash = line.find('#');
        // A '#' after the first quote stays data, so '0x10 "a#b"' keeps it.
        if (hash != std::string::npos && (quote == std::string::npos || hash < quote)) {
            line.resize(hash);
        }
        auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
        while (!line.empty() && blank(line.back())) {
            line.pop_back();
        }
        std::size_t start = 0;
        while (start < line.size() && blank(line[start])) {
            ++start;
        }
        line = line.substr(start);
        if (line.empty()) {
            continue;
        }
        const std::string where = path + ":" + std::to_string(lineNo) + ": ";
        char* end = nullptr;
        std::uint64_t address = std::strtoull(line.c_str(), &end, 0);
        // A line holding only an address is an error.
        if (end == line.c_str() || (*end != ' ' && *end != '\t')) {
            error = where + "expected 'ADDRESS HEXBYTES' or 'ADDRESS \"text\"'";
            return false;
        }
        const char* p = end;
        while (*p == ' ' || *p == '\t') {
            ++p;
        }
        std::vector<std::uint8_t> bytes;
        if (*p == '"') {
            // The string ends at the last quote on the line; no escapes are interpreted.
            const char* close = std::strrchr(p + 1, '"');
            if (close == nullptr) {
                error = where + "unterminated string";
                return false;
            }
            bytes.assign(p + 1, close);
        } else {
            // hi holds a pending high nibble, -1 when none: "1A_2b" gives 0x1A, 0x2B.
            int hi = -1;
            for (; *p != '\0'; ++p) {
                if (*p == ' ' || *p == '\t' || *p == '_') {
                    continue;
                }
                int d = hexDigit(*p);
                if (d < 0) {
                    error = where + "bad hex digit '" + std::string(1, *p) + "'";
                    return false;
                }
                if (hi < 0) {
                    hi = d;
                } else {
                    bytes.push_back(static_cast<std::uint8_t>(hi << 4 | d));
                    hi = -1;
                }
            }
            if (hi >= 0) {
                error = where + "odd number of hex digits";
                return false;
            }
        }
        // Lines with no bytes, such as '0x10 ""', add no segment.
        if (!bytes.empty()) {
            m_segments.push_back({address, std::move(bytes)});
        }
    }
    return true;
}

void MemoryImage::Read(void* buffer, int64_t address, int64_t length) {
    // Bad arguments throw before anything is counted.
    if (buffer == nullptr || length < 1) {
        GCTHROW(InvalidArgumentException, "read of %lld bytes", static_cast<long long>(length));
    }
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::memset(out, 0, static_cast<std::size_t>(length));
    const std::uint64_t lo = static_cast<std::uint64_t>(address);
    const std::uint64_t hi = lo + static_cast<std::uint64_t>(length);
    // E.g. a 4-byte segment at 0x100 read at 0x102 for 4 bytes copies segment offsets 2 and 3 into
    // buffer offsets 0 and 1; the rest stays zero.
    for (const Segment& s : m_segments) {
        std::uint64_t a = std::max(lo, s.address);
        std::uint64_t b = std::min(hi, s.address + s.bytes.size());
        if (a < b) {
            std::memcpy(out + (a - lo), s.bytes.data() + (a - s.address), b - a);
        }
    }
    ++m_reads;
    m_bytes += static_cast<std::uint64_t>(length);
}

// Every write throws, leaving the segments unchanged.
void MemoryImage::Write(const void*, int64_t address, int64_t length) {
    GCTHROW(AccessException, "the memory image is read-only (write of %lld bytes at 0x%llx)",
            static_cast<long long>(length), static_cast<unsigned long long>(address));
}
