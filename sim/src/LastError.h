// The last error of the calling thread, for GCGetLastError.
#pragma once

#include "ZemGenTL/ZemGenTL.h"

#include <string>

namespace ZemSim {

// Records a failure with an explanatory text and returns its code.
GenTL::GC_ERROR SetLastError(GenTL::GC_ERROR code, const std::string& text);

// Called by every entry point with its result: a failure without a text of its own
// gets "<code name> in <function>".
GenTL::GC_ERROR NoteResult(const char* function, GenTL::GC_ERROR code);

// The thread's last failure while it has not been read with GCGetLastError, else 0: a
// producer with sticky errors fails the thread's calls with it until then.
GenTL::GC_ERROR UnreadError();

GenTL::GC_ERROR GetLastError(GenTL::GC_ERROR* code, char* text, size_t* size);

const char* ErrorName(GenTL::GC_ERROR code);

} // namespace ZemSim
