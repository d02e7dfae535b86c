// The register map of the simulated cameras, as descriptions/ZemSimCamera.xml
// describes it, and its power-on contents.
#pragma once

#include "Identity.h"
#include "RegisterSpace.h"

#include <array>
#include <cstdint>
#include <string>

namespace ZemSim {

namespace Reg {
constexpr uint64_t VendorName = 0x0000;
constexpr uint64_t ModelName = 0x0020;
constexpr uint64_t FamilyName = 0x0040;
constexpr uint64_t DeviceVersion = 0x0060;
constexpr uint64_t FirmwareVersion = 0x0080;
constexpr uint64_t ManufacturerInfo = 0x00A0;
constexpr uint64_t SerialNumber = 0x00D0;
constexpr uint64_t UserID = 0x00E0;
constexpr uint32_t UserIDLength = 16;
constexpr uint64_t DeviceReset = 0x0200;

constexpr uint64_t AcquisitionStart = 0x2004;
constexpr uint64_t AcquisitionStop = 0x2008;
constexpr uint64_t TriggerSoftware = 0x2030; // two, one per TriggerSelector value

constexpr uint64_t FileSelector = 0x3000;
constexpr uint64_t FileOperationSelector = 0x3004;
constexpr uint64_t FileOpenMode = 0x3008;
constexpr uint64_t FileAccessOffset = 0x300C;
constexpr uint64_t FileAccessLength = 0x3010;
constexpr uint64_t FileOperationStatus = 0x3014;
constexpr uint64_t FileOperationResult = 0x3018;
constexpr uint64_t FileSize = 0x301C;
constexpr uint64_t FileOperationExecute = 0x3020;
constexpr uint64_t FileAccessBuffer = 0x10000;
} // namespace Reg

// Fills `regs` with every register of the camera at its power-on value. The description
// window is added by the caller.
void LayOutRegisters(RegisterSpace* regs, const Identity& id, uint32_t fileBufferLength);

} // namespace ZemSim
