/*
 * Implements the exception constructors and FormatDescription. Each constructor stores its parts
 * and builds the what() text once, so the noexcept accessors only hand back stored strings.
 * FormatDescription formats in two passes: one to measure the text, one to write it.
 */
#include "GCBase/Exception.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace GenICam_3_2 {

GenericException::GenericException(const char* description, const char* sourceFile,
                                   unsigned int sourceLine)
    : GenericException(description, sourceFile, sourceLine, "GenericException") {}

// A null description or file becomes "", and a null type becomes "GenericException".
GenericException::GenericException(const char* description, const char* sourceFile,
                                   unsigned int sourceLine, const char* exceptionType)
    : m_description(description ? description : ""), m_sourceFile(sourceFile ? sourceFile : ""),
      m_sourceLine(sourceLine), m_type(exceptionType ? exceptionType : "GenericException") {
    // For example "TimeoutException: no reply : (file: a.cpp; line: 12)".
    m_what = m_type + ": " + m_description + " : (file: " + m_sourceFile +
             "; line: " + std::to_string(m_sourceLine) + ")";
}

std::string FormatDescription(const char* format, ...) {
    if (!format) {
        return std::string();
    }
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // This measuring pass uses a copy because it consumes the va_list. The count it returns
    // excludes the terminator, hence the +1 below.
    int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    // A result of 0 or a negative one (a formatting error) leaves the text empty.
    if (needed > 0) {
        std::vector<char> buffer(static_cast<std::size_t>(needed) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        text.assign(buffer.data(), static_cast<std::size_t>(needed));
    }
    va_end(args);
    return text;
}

} // namespace GenICam_3_2
