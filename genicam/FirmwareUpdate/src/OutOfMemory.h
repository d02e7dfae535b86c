// Running out of memory while an update file is read, checked or applied. The caller gets a
// GenICam exception that says so, instead of a std::bad_alloc that would reach users only as
// "Unknown exception caught.".
#pragma once

#include "GCBase/Exception.h"
#include "ModuleLog.h"

#include <string>

namespace GenApi_3_2::Guf {

[[noreturn]] inline void ThrowOutOfMemory(const std::string& gufPath) {
    FWU_LOG_ERROR("Out of memory with update file '%s'", gufPath.c_str());
    GCTHROW(BadAllocException, "Update file '%s' needs more memory than available.",
            gufPath.c_str());
}

} // namespace GenApi_3_2::Guf
