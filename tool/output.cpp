#include "output.h"

#include <iostream>

std::ostream* g_OutStream = &std::cout;
bool g_IsInteractive = false;

void PrintLine(const std::string& text) {
    if (g_OutStream) {
        *g_OutStream << text << '\n';
        // Flushed after each line so output appears at once, ahead of any prompt.
        g_OutStream->flush();
    }
}

namespace {

// Appends `digits` lowercase hex digits of `value`, most significant first. Example: value 0x1b
// gives "1b" with 2 digits and "001b" with 4.
void appendHex(std::string* out, const char* prefix, unsigned value, int digits) {
    static const char kDigits[] = "0123456789abcdef";
    *out += prefix;
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
        *out += kDigits[(value >> shift) & 0xfu];
    }
}

// Length of the well-formed UTF-8 sequence at `s` (n bytes left), 0 when there is none.
std::size_t utf8Length(const unsigned char* s, std::size_t n) {
    // The lead byte gives the expected length: C2–DF give 2, E0 and above give 3, and F0–F4 give
    // 4. Anything below C2 gives 0, which covers continuation bytes and the overlong leads C0 and
    // C1.
    std::size_t len = s[0] >= 0xf0 && s[0] <= 0xf4 ? 4 : s[0] >= 0xe0 ? 3 : s[0] >= 0xc2 ? 2 : 0;
    if (len == 0 || len > n) {
        return 0;
    }
    for (std::size_t k = 1; k < len; ++k) {
        // Each following byte must be a continuation byte of the form 10xxxxxx.
        if ((s[k] & 0xc0) != 0x80) {
            return 0;
        }
    }
    // Overlong three- and four-byte forms, surrogates and code points beyond U+10FFFF.
    if ((s[0] == 0xe0 && s[1] < 0xa0) || (s[0] == 0xed && s[1] >= 0xa0) ||
        (s[0] == 0xf0 && s[1] < 0x90) || (s[0] == 0xf4 && s[1] >= 0x90)) {
        return 0;
    }
    return len;
}

} // namespace

std::string Visible(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        if (c < 0x20 || c == 0x7f) {
            appendHex(&out, "\\x", c, 2);
            ++i;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else if (std::size_t len = utf8Length(s + i, n - i)) {
            if (c == 0xc2 && s[i + 1] < 0xa0) {
                appendHex(&out, "\\u", s[i + 1], 4); // U+0080 to U+009F, the C1 controls
            } else {
                out.append(text, i, len);
            }
            i += len;
        } else {
            // A lead byte without a valid sequence is escaped alone and the scan resumes at the
            // next byte, so its stray continuation bytes are escaped one by one too.
            appendHex(&out, "\\x", c, 2);
            ++i;
        }
    }
    return out;
}

void PrintText(const std::string& text) {
    if (g_OutStream) {
        *g_OutStream << text;
        g_OutStream->flush();
    }
}
