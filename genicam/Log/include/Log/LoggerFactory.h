// Configures the process's log4cpp categories and appenders from properties text.
#pragma once

#include "GCBase/GCString.h"
#include "Log/LogExport.h"

namespace GenICam_3_2 {

// The one configuration point of the GenICam logging. Both operations take log4cpp
// properties ("log4cpp.rootCategory=ERROR, A1", "log4cpp.appender.A1=...") and apply them on
// top of the current configuration. They never throw: a configuration that log4cpp refuses,
// or a file that cannot be read, returns false.
class LOG_API CLoggerFactory {
public:
    CLoggerFactory(const CLoggerFactory&) = delete;
    CLoggerFactory& operator=(const CLoggerFactory&) = delete;

    // Applies properties text held in memory; false if it could not be applied.
    bool ConfigureFromString(const gcstring& text);
    // Applies a properties file; false if it is missing, unreadable or refused.
    bool ConfigureFromFile(const gcstring& path);

private:
    friend class CLog;
    CLoggerFactory() = default;
};

} // namespace GenICam_3_2
