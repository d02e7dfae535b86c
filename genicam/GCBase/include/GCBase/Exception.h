// Exceptions of the GenICam layer. Every kind derives from GenericException, which
// carries a description and the source location that raised it.
#pragma once

#include "GCBase/GCBaseExport.h"
#include "GCBase/GCString.h"

#include <exception>
#include <string>

namespace GenICam_3_2 {

class GCBASE_API GenericException : public std::exception {
public:
    GenericException(const char* description, const char* sourceFile, unsigned int sourceLine);
    GenericException(const char* description, const char* sourceFile, unsigned int sourceLine,
                     const char* exceptionType);

    // The description alone, as given when the exception was raised.
    const char* GetDescription() const noexcept { return m_description.c_str(); }
    const char* GetSourceFileName() const noexcept { return m_sourceFile.c_str(); }
    unsigned int GetSourceLine() const noexcept { return m_sourceLine; }
    // The kind's name, e.g. "TimeoutException".
    const char* GetExceptionType() const noexcept { return m_type.c_str(); }
    // "<type>: <description> : (file: <file>; line: <line>)"; what() returns the same.
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    std::string m_description;
    std::string m_sourceFile;
    unsigned int m_sourceLine;
    std::string m_type;
    std::string m_what;
};

#define ZEM_GENICAM_EXCEPTION_KIND(Kind)                                                           \
    class GCBASE_API Kind : public GenericException {                                              \
    public:                                                                                        \
        Kind(const char* description, const char* sourceFile, unsigned int sourceLine)             \
            : GenericException(description, sourceFile, sourceLine, #Kind) {}                      \
    };

ZEM_GENICAM_EXCEPTION_KIND(BadAllocException)
ZEM_GENICAM_EXCEPTION_KIND(InvalidArgumentException)
ZEM_GENICAM_EXCEPTION_KIND(OutOfRangeException)
ZEM_GENICAM_EXCEPTION_KIND(PropertyException)
ZEM_GENICAM_EXCEPTION_KIND(RuntimeException)
ZEM_GENICAM_EXCEPTION_KIND(LogicalErrorException)
ZEM_GENICAM_EXCEPTION_KIND(AccessException)
ZEM_GENICAM_EXCEPTION_KIND(TimeoutException)
ZEM_GENICAM_EXCEPTION_KIND(DynamicCastException)
ZEM_GENICAM_EXCEPTION_KIND(FormatException)
ZEM_GENICAM_EXCEPTION_KIND(FileIOException)
ZEM_GENICAM_EXCEPTION_KIND(FileNotFoundException)

#undef ZEM_GENICAM_EXCEPTION_KIND

// Formats a description printf-style; used by the raising macros below.
GCBASE_API std::string FormatDescription(const char* format, ...)
    __attribute__((format(printf, 1, 2)));

} // namespace GenICam_3_2

// Raise a GenICam exception of the given kind with a printf-style description and the
// raising statement's file and line:
//   GCTHROW(RuntimeException, "Node '%s' not found", name);
#define GCTHROW(Kind, ...)                                                                         \
    throw ::GenICam_3_2::Kind(::GenICam_3_2::FormatDescription(__VA_ARGS__).c_str(), __FILE__,     \
                              __LINE__)

// Build (without raising) an exception of the given kind, e.g. to hand to a callback.
#define GCEXCEPTION(Kind, ...)                                                                     \
    ::GenICam_3_2::Kind(::GenICam_3_2::FormatDescription(__VA_ARGS__).c_str(), __FILE__, __LINE__)
