// The camera's file access: one write-only file, "Firmware1", driven through the
// FileSelector / FileOperationSelector / FileOperationExecute registers. A firmware
// image written and closed is checked and, when valid, staged for the next restart.
#pragma once

#include "Faults.h"
#include "RegisterSpace.h"

#include "ZemSim/FirmwareImage.h"

#include <optional>
#include <string>
#include <vector>

namespace ZemSim {

// Values of FileOperationStatus.
enum FileStatus : uint32_t {
    FileSuccess = 0,
    FileFailure = 1,
    FileNotOpen = 2,
    FileInvalidParameter = 3,
    FileInvalidImage = 4,
};

class FileAccess {
public:
    // Runs the operation the registers select, then writes status, result and size
    // back. `model` is the camera's model, which an image must name.
    void execute(RegisterSpace* regs, const Faults& faults, const std::string& model);

    // The image staged by the last successful Close; empty if none. Clears it.
    std::optional<FirmwareImageInfo> takeStaged();

    // A restart: an open file is dropped, and so is anything staged.
    void restart();

private:
    uint32_t open(uint32_t mode, const Faults& faults);
    uint32_t write(RegisterSpace* regs, const Faults& faults, uint32_t* written);
    uint32_t close(const Faults& faults, const std::string& model);

    bool open_ = false;
    std::vector<uint8_t> data_;
    std::optional<FirmwareImageInfo> staged_;
};

} // namespace ZemSim
