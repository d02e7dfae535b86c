/*
 * Runs the camera's file operations on a single firmware slot. execute reads the selector
 * registers, dispatches to open, write or close, and writes status, result and size back each
 * time. Open in write mode starts an empty image and drops any staged one. Writes append or
 * overwrite contiguous bytes. Close checks the image and, when valid, stages its information for
 * takeStaged.
 */
#include "FileAccess.h"

#include "CameraRegisters.h"

#include <algorithm>

namespace ZemSim {
namespace {

enum Operation : uint32_t { OpOpen = 0, OpClose = 1, OpRead = 2, OpWrite = 3 };
enum OpenMode : uint32_t { ModeRead = 0, ModeWrite = 1, ModeReadWrite = 2 };

constexpr uint32_t kFirmwareFile = 0;
// Capacity of the firmware slot; a write beyond it fails like a full flash.
constexpr size_t kFirmwareCapacity = 64u << 20;

} // namespace

void FileAccess::execute(RegisterSpace* regs, const Faults& faults, const std::string& model) {
    // Any other file selector, or an operation value outside the four, leaves the status at
    // InvalidParameter and the result at 0.
    uint32_t status = FileInvalidParameter;
    uint32_t result = 0;
    if (regs->u32(Reg::FileSelector) == kFirmwareFile) {
        switch (regs->u32(Reg::FileOperationSelector)) {
        case OpOpen:
            status = open(regs->u32(Reg::FileOpenMode), faults);
            break;
        case OpClose:
            status = close(faults, model);
            break;
        case OpWrite:
            status = write(regs, faults, &result);
            break;
        case OpRead:
            // The firmware slot can be written only.
            status = open_ ? FileFailure : FileNotOpen;
            break;
        default:
            break;
        }
    }
    regs->setU32(Reg::FileOperationStatus, status);
    regs->setU32(Reg::FileOperationResult, result);
    // While the file is open, FileSize reports the bytes written so far. After any Close,
    // successful or not, it reads 0.
    regs->setU32(Reg::FileSize, uint32_t(open_ ? data_.size() : 0));
}

uint32_t FileAccess::open(uint32_t mode, const Faults& faults) {
    // Only a write-mode Open of a closed file succeeds. A second Open while the file is open fails
    // and keeps the data written so far.
    if (open_ || mode != ModeWrite || faults.fileOpen)
        return FileFailure;
    open_ = true;
    data_.clear();
    staged_.reset(); // writing the slot overwrites whatever was staged
    return FileSuccess;
}

uint32_t FileAccess::write(RegisterSpace* regs, const Faults& faults, uint32_t* written) {
    if (!open_)
        return FileNotOpen;
    const size_t offset = regs->u32(Reg::FileAccessOffset);
    size_t length = regs->u32(Reg::FileAccessLength);
    const auto& buffer = regs->bytes(Reg::FileAccessBuffer);
    // Writes must stay contiguous: the offset may equal the current size but must not exceed it.
    // For example, with 150 bytes written, offset 150 is accepted and offset 200 gives
    // InvalidParameter.
    if (length > buffer.size() || offset > data_.size())
        return FileInvalidParameter;
    if (offset + length > kFirmwareCapacity || faults.fileWrite)
        return FileFailure;
    // The short-write fault trims the length after the capacity check, so the result register can
    // be smaller than the requested length.
    if (faults.shortWrite != 0)
        length = std::min<size_t>(length, faults.shortWrite);
    if (data_.size() < offset + length)
        data_.resize(offset + length);
    std::copy_n(buffer.begin(), length, data_.begin() + offset);
    *written = uint32_t(length);
    return FileSuccess;
}

uint32_t FileAccess::close(const Faults& faults, const std::string& model) {
    if (!open_)
        return FileNotOpen;
    open_ = false;
    std::vector<uint8_t> image;
    // The bytes are swapped out before any check, so a failed or rejected Close still ends with
    // the file closed and its data gone.
    image.swap(data_);
    if (faults.fileClose)
        return FileFailure;
    FirmwareImageInfo info;
    if (VerifyFirmwareImage(image.data(), image.size(), model, &info) != ImageCheck::Valid)
        return FileInvalidImage;
    info.payload.clear(); // the camera keeps only what the image changes
    staged_ = std::move(info);
    return FileSuccess;
}

std::optional<FirmwareImageInfo> FileAccess::takeStaged() {
    auto staged = std::move(staged_);
    staged_.reset();
    return staged;
}

void FileAccess::restart() {
    open_ = false;
    data_.clear();
    staged_.reset();
}

} // namespace ZemSim
