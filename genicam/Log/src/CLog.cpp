/*
 * Implements CLog on top of log4cpp. Every entry point first runs EnsureConfigured, so the
 * first-use set-up is finished before any category is looked up. Levels are then mapped to log4cpp
 * priorities. Log checks the level before it formats anything. It measures the message with one
 * vsnprintf pass and fills it with a second. It swallows every exception, so a log call cannot
 * make its caller fail.
 */
#include "Log/CLog.h"

#include "FirstUse.h"

#include <log4cpp/Category.hh>
#include <log4cpp/Priority.hh>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace GenICam_3_2 {

namespace {

log4cpp::Priority::Value ToPriority(CLog::Level level) {
    switch (level) {
    case CLog::Level::Fatal:
        return log4cpp::Priority::FATAL;
    case CLog::Level::Error:
        return log4cpp::Priority::ERROR;
    case CLog::Level::Warn:
        return log4cpp::Priority::WARN;
    case CLog::Level::Info:
        return log4cpp::Priority::INFO;
    case CLog::Level::Debug:
        return log4cpp::Priority::DEBUG;
    }
    // Reached only by a Level value outside the enumerators, such as one made by a cast; it is
    // logged as DEBUG.
    return log4cpp::Priority::DEBUG;
}

std::string FormatMessage(const char* format, va_list args) {
    va_list copy;
    // vsnprintf consumes the va_list it is given, so the measuring pass uses a copy and args stays
    // usable for the second pass.
    va_copy(copy, args);
    int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // A format error (negative result) and an empty message both give an empty string.
    if (needed <= 0) {
        return std::string();
    }
    std::string text(static_cast<std::size_t>(needed), '\0');
    // size() + 1 leaves room for the terminator vsnprintf writes; the string keeps a terminator
    // slot after its last character.
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

} // namespace

log4cpp::Category* CLog::GetLogger(const char* name) {
    logdetail::EnsureConfigured();
    return &log4cpp::Category::getInstance(name ? name : "");
}

CLoggerFactory* CLog::GetLoggerFactory() {
    logdetail::EnsureConfigured();
    static CLoggerFactory factory;
    return &factory;
}

bool CLog::IsEnabled(const char* logger, Level level) {
    try {
        return GetLogger(logger)->isPriorityEnabled(ToPriority(level));
    } catch (...) {
        return false;
    }
}

void CLog::Log(const char* logger, Level level, const char* format, ...) {
    try {
        log4cpp::Category* category = GetLogger(logger);
        log4cpp::Priority::Value priority = ToPriority(level);
        if (!format || !category->isPriorityEnabled(priority)) {
            return;
        }
        std::string message;
        bool composed = false;
        va_list args;
        va_start(args, format);
        try {
            message = FormatMessage(format, args);
            composed = true;
        } catch (...) {
            // Out of memory: the message is dropped; the argument list is still closed.
        }
        va_end(args);
        if (composed) {
            category->log(priority, message);
        }
    } catch (...) {
        // Logging must never be the reason an operation fails.
    }
}

} // namespace GenICam_3_2
