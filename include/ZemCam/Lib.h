// Library-wide settings: the log, transfer pacing and start-up.
#pragma once

#include "ZemCam/Export.h"
#include "ZemCam/Types.h"

namespace ZemCam {

// Closes any open log and opens `path`; `append` keeps the file's content, otherwise the
// file is emptied. Missing parent directories are created.
// Returns OK, InvalidArgs (null path) or InvalidFile (the file cannot be opened).
ZEMCAM_API Result StartLog(const char* path, bool append);
// Closes the log. Always OK.
ZEMCAM_API Result StopLog();
// Sets the threshold; values outside None..All are clamped.
ZEMCAM_API void SetLogLevel(LogLevel level);
ZEMCAM_API LogLevel GetLogLevel();
// Switches an optional log column on or off.
ZEMCAM_API void SetLogAttr(LogAttr attr, bool on);
ZEMCAM_API bool GetLogAttr(LogAttr attr);

// Paces register transfers: after a transfer of n bytes the library waits
// n * 10000 / rate milliseconds. 0 or less switches pacing off (the default).
ZEMCAM_API void SetAccessWait(int rate);

// Settles how the GenICam libraries report (from ZEMCAM_LOG4CPP_CONFIG or a built-in
// configuration). Call once at start, before other threads use the library.
ZEMCAM_API void LibInit();

} // namespace ZemCam
