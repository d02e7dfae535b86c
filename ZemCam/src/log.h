// The library's log statement. Every module writes its messages through ZEM_LOG:
//
//   ZEM_LOG(Info, "Interface #" << index << " opened");
//
// The level is tested before anything is composed; the text is composed in a string
// stream and written as one line. A stream failure while composing becomes a Critical
// line with the failure's own text, and the caller goes on.
#pragma once

#include <ios>
#include <sstream>
#include <string>

#include "ZemCam/Lib.h"
#include "ZemCam/Types.h"

namespace ZemCam {
namespace Lib {

// Writes one line at `level` if the log is open and the level passes. Never throws.
void WriteLog(LogLevel level, const char* file, int line, const std::string& text);

// The current threshold, read without a lock (a plain integer).
LogLevel CurrentLogLevel();

template <typename Compose>
void WriteComposed(LogLevel level, const char* file, int line, Compose&& compose) noexcept {
    try {
        std::ostringstream os;
        os.exceptions(std::ios_base::badbit | std::ios_base::failbit);
        compose(os);
        WriteLog(level, file, line, os.str());
    } catch (const std::ios_base::failure& e) {
        WriteLog(Critical, file, line, e.what());
    } catch (...) {
        // Logging must never change what the operation that logs does.
    }
}

} // namespace Lib
} // namespace ZemCam

#define ZEM_LOG(level, message)                                                                    \
    do {                                                                                           \
        if (::ZemCam::Lib::CurrentLogLevel() >= (level)) {                                         \
            ::ZemCam::Lib::WriteComposed(                                                          \
                (level), __FILE__, __LINE__,                                                       \
                [&](std::ostringstream& zemLogStream_) { zemLogStream_ << message; });             \
        }                                                                                          \
    } while (0)
