// Uploading a payload into a device file through the file-access features (FileSelector,
// FileOperationSelector, FileOpenMode, FileAccessBuffer, FileAccessOffset, FileAccessLength,
// FileOperationExecute, FileOperationStatus, FileOperationResult).
#pragma once

#include "apply/ProgressNotices.h"

#include <cstdint>
#include <string>
#include <vector>

namespace GenApi_3_2 {
class INodeMap;
}

namespace GenApi_3_2::Guf {

// Opens `deviceFileName` for writing, writes `data` in chunks of the buffer's length
// (rounded down to a multiple of 4, the last chunk zero-padded), resending the rest of a chunk
// the device accepted only in part, and closes the file. The upload counts only when every
// operation, the close included, reports Success. FileIOException "Failed to open device file
// <name>" when the file cannot be opened; "Failed to write to device file <name>" or "Failed
// to close device file <name>" afterwards, once the file was closed again. The cause is
// logged. Progress goes to `progress` per chunk.
void UploadFile(INodeMap& nodeMap, const std::string& deviceFileName,
                const std::vector<std::uint8_t>& data, PartialProgress& progress);

} // namespace GenApi_3_2::Guf
