// The engine's log statements go to the GenICam logger "GenApi".
#pragma once

#include <Log/CLog.h>
#define GENAPI_LOG_INFO(...) GCLOG_INFO("GenApi", __VA_ARGS__)
#define GENAPI_LOG_WARN(...) GCLOG_WARN("GenApi", __VA_ARGS__)
