// Uploading a payload into a device file through the file-access features (FileSelector,
// FileOperationSelector, FileOpenMode, FileAccessBuffer, FileAccessOffset, FileAccessLength,
// FileOperationExecute, FileOperationStatus, FileOperationResult).
#pragma once

#include "apply/ProgressNotices.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace GenApi_3_2 {
class INodeMap;
}

namespace GenApi_3_2::Guf {

// A payload read on demand, so that it is never held whole: `size` bytes that `stream` hands to
// its sink in order. `stream` raises a GenICam exception when the payload cannot be read.
struct PayloadSource {
    using Sink = std::function<void(const std::uint8_t*, std::size_t)>;
    std::uint64_t size = 0;
    std::function<void(const Sink&)> stream;
};

// Opens `deviceFileName` for writing, writes the payload in chunks of the buffer's length
// (rounded down to a multiple of 4, the last chunk zero-padded), resending the rest of a chunk
// the device accepted only in part, and closes the file. The upload counts only when every
// operation, the close included, reports Success. FileIOException "Failed to open device file
// <name>" when the file cannot be opened; "Failed to write to device file <name>" or "Failed
// to close device file <name>" afterwards, once the file was closed again. The cause is
// logged. A payload that cannot be read stops the upload too: the file is closed and the
// payload's exception is raised. Progress goes to `progress` per chunk.
void UploadFile(INodeMap& nodeMap, const std::string& deviceFileName, const PayloadSource& payload,
                PartialProgress& progress);

} // namespace GenApi_3_2::Guf
