// GenICam logging: named log4cpp categories, configured once per process.
//
// Until somebody configures it, the logging prints nothing anywhere. At first use (the first
// call of any CLog operation) it reads GENICAM_LOG_CONFIG_V3_2; when that names a log4cpp
// properties file, the file configures the logging. The variable is read then and not at
// load time, so a program may set it after loading the library.
#pragma once

#include "GCBase/GCString.h"
#include "Log/LogExport.h"
#include "Log/LoggerFactory.h"

namespace log4cpp {
class Category;
}

namespace GenICam_3_2 {

class LOG_API CLog {
public:
    enum class Level { Fatal, Error, Warn, Info, Debug };

    // The category of that name, created on demand; null or "" is the root category.
    // Never null.
    static log4cpp::Category* GetLogger(const char* name);
    // The process's configuration point. Never null.
    static CLoggerFactory* GetLoggerFactory();

    // Whether a message of this level to this logger would be written anywhere.
    static bool IsEnabled(const char* logger, Level level);
    // Composes a printf-style message and writes it if the level is enabled. Never throws.
    static void Log(const char* logger, Level level, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
};

} // namespace GenICam_3_2

// Log statements that test the level before evaluating or composing anything:
//   GCLOG_WARN("GenApi", "Node '%s' has no value", name);
#define GCLOG_AT(level, logger, ...)                                                               \
    do {                                                                                           \
        if (::GenICam_3_2::CLog::IsEnabled((logger), (level))) {                                   \
            ::GenICam_3_2::CLog::Log((logger), (level), __VA_ARGS__);                              \
        }                                                                                          \
    } while (0)

#define GCLOG_FATAL(logger, ...) GCLOG_AT(::GenICam_3_2::CLog::Level::Fatal, logger, __VA_ARGS__)
#define GCLOG_ERROR(logger, ...) GCLOG_AT(::GenICam_3_2::CLog::Level::Error, logger, __VA_ARGS__)
#define GCLOG_WARN(logger, ...) GCLOG_AT(::GenICam_3_2::CLog::Level::Warn, logger, __VA_ARGS__)
#define GCLOG_INFO(logger, ...) GCLOG_AT(::GenICam_3_2::CLog::Level::Info, logger, __VA_ARGS__)
#define GCLOG_DEBUG(logger, ...) GCLOG_AT(::GenICam_3_2::CLog::Level::Debug, logger, __VA_ARGS__)
