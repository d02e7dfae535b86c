// The library's log written to a file of the test's own, at a chosen level, without the
// optional columns, so that tests can look for exact lines.
#pragma once

#include <string>
#include <vector>

#include "ZemCam/Lib.h"
#include "tempdir.h"

namespace zemtest {

class LogCapture {
public:
    explicit LogCapture(ZemCam::LogLevel level);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Lines() const;
    // Whether the log holds the line of `text` written at `level`.
    bool Has(ZemCam::LogLevel level, const std::string& text) const;
    // Whether a line at `level` has a text that begins with `start`.
    bool HasStart(ZemCam::LogLevel level, const std::string& start) const;
    // How many lines hold `text` at any level.
    int Count(const std::string& text) const;
    // Everything written so far, for failure messages.
    std::string Text() const;

private:
    TempDir m_dir;
    std::string m_path;
};

} // namespace zemtest
