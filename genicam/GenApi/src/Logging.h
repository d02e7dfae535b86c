// The engine's log statements go to the GenICam logger "GenApi"; without the Log library
// they compile to nothing.
#pragma once

#ifdef ZEM_GENAPI_WITH_LOG
#include <Log/CLog.h>
#define GENAPI_LOG_INFO(...) GCLOG_INFO("GenApi", __VA_ARGS__)
#define GENAPI_LOG_WARN(...) GCLOG_WARN("GenApi", __VA_ARGS__)
#else
#define GENAPI_LOG_INFO(...) ((void)0)
#define GENAPI_LOG_WARN(...) ((void)0)
#endif
