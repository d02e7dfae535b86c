// Texts from update files and devices in messages and log lines: a long one is cut, so that
// one value cannot flood a message (or a log) with hundreds of kilobytes on one line.
#pragma once

#include <string>

namespace GenApi_3_2::Guf {

constexpr std::size_t kShortTextChars = 64;

// `text` itself when short, else its first 64 bytes (not splitting a UTF-8 character) and
// "... (N bytes)".
inline std::string ShortText(const std::string& text) {
    if (text.size() <= kShortTextChars) {
        return text;
    }
    std::size_t cut = kShortTextChars;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return text.substr(0, cut) + "... (" + std::to_string(text.size()) + " bytes)";
}

} // namespace GenApi_3_2::Guf
