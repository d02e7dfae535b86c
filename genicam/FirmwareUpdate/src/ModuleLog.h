// Log statements of the firmware-update module, through the GenICam log's "FirmwareUpdater"
// logger. Builds without the Log library compile them away.
#pragma once

#ifdef ZEM_FIRMWAREUPDATE_HAS_LOG
#include "Log/CLog.h"
#define FWU_LOG_DEBUG(...) GCLOG_DEBUG("FirmwareUpdater", __VA_ARGS__)
#define FWU_LOG_INFO(...) GCLOG_INFO("FirmwareUpdater", __VA_ARGS__)
#define FWU_LOG_ERROR(...) GCLOG_ERROR("FirmwareUpdater", __VA_ARGS__)
#else
#define FWU_LOG_DEBUG(...) ((void)0)
#define FWU_LOG_INFO(...) ((void)0)
#define FWU_LOG_ERROR(...) ((void)0)
#endif
