// Log statements of the firmware-update module, through the GenICam log's "FirmwareUpdater"
// logger.
#pragma once

#include "Log/CLog.h"
#define FWU_LOG_DEBUG(...) GCLOG_DEBUG("FirmwareUpdater", __VA_ARGS__)
#define FWU_LOG_INFO(...) GCLOG_INFO("FirmwareUpdater", __VA_ARGS__)
#define FWU_LOG_ERROR(...) GCLOG_ERROR("FirmwareUpdater", __VA_ARGS__)
