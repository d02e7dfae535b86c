/*
 * Sends the library's log to log.csv in a temporary folder of its own, without the location and
 * timestamp columns. The destructor stops the log and sets the level back to None. Every query
 * rereads the file, so it sees all lines written so far.
 */
#include "log_capture.h"

#include <sstream>

namespace zemtest {

LogCapture::LogCapture(ZemCam::LogLevel level) : m_path(m_dir.File("log.csv")) {
    ZemCam::SetLogAttr(ZemCam::Location, false);
    ZemCam::SetLogAttr(ZemCam::Timestamp, false);
    ZemCam::StartLog(m_path.c_str(), false);
    ZemCam::SetLogLevel(level);
}

LogCapture::~LogCapture() {
    ZemCam::StopLog();
    ZemCam::SetLogLevel(ZemCam::None);
}

std::vector<std::string> LogCapture::Lines() const {
    std::vector<std::string> lines;
    std::istringstream in(Text());
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

bool LogCapture::Has(ZemCam::LogLevel level, const std::string& text) const {
    // An exact line is the level's name, four empty fields and the quoted text: <level>,,,,"text".
    const std::string wanted = std::string(ZemCam::ToString(level)) + ",,,,\"" + text + "\"";
    for (const std::string& line : Lines()) {
        if (line == wanted) {
            return true;
        }
    }
    return false;
}

bool LogCapture::HasStart(ZemCam::LogLevel level, const std::string& start) const {
    // Matched as a prefix with the opening quote included, so only the start of the text has to
    // agree.
    const std::string wanted = std::string(ZemCam::ToString(level)) + ",,,,\"" + start;
    for (const std::string& line : Lines()) {
        if (line.compare(0, wanted.size(), wanted) == 0) {
            return true;
        }
    }
    return false;
}

int LogCapture::Count(const std::string& text) const {
    int count = 0;
    for (const std::string& line : Lines()) {
        // Any substring counts, so a line where the text appears in the level field or inside
        // another message is counted too.
        if (line.find(text) != std::string::npos) {
            ++count;
        }
    }
    return count;
}

std::string LogCapture::Text() const {
    return ReadFile(m_path);
}

} // namespace zemtest
