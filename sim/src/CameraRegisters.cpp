/*
 * Builds the power-on register map of a simulated camera in a RegisterSpace: identity strings,
 * fixed version and type values, image format, acquisition and trigger settings, and the file
 * access block, which ends in a byte buffer whose length the caller chooses. Two local helpers
 * pair each add with its initial value, so each register is declared with its size, access and
 * kind and filled in one step. The frame rate, the gains and the file buffer are added by hand,
 * the buffer without any value.
 */
#include "CameraRegisters.h"

namespace ZemSim {
namespace {

// Declares a text register of `length` bytes and stores `value` in it, so each identity string of
// `id` lands at a fixed address with a fixed width.
void text(RegisterSpace* r, uint64_t address, uint32_t length, Access access,
          const std::string& value) {
    r->add(address, length, access, RegisterKind::Text);
    r->setText(address, value);
}

// Plain value registers are always 4 bytes wide and written as unsigned 32-bit numbers; the 8-byte
// frame rate and the float gains below do not use this helper.
void value(RegisterSpace* r, uint64_t address, Access access, uint32_t v) {
    r->add(address, 4, access, RegisterKind::Value);
    r->setU32(address, v);
}

} // namespace

void LayOutRegisters(RegisterSpace* r, const Identity& id, uint32_t fileBufferLength) {
    // The space is cleared first, so afterwards it holds only what this call adds.
    r->clear();
    // Device control
    text(r, Reg::VendorName, 32, Access::RO, id.vendor);
    text(r, Reg::ModelName, 32, Access::RO, id.model);
    text(r, Reg::FamilyName, 32, Access::RO, id.family);
    text(r, Reg::DeviceVersion, 32, Access::RO, id.deviceVersion);
    text(r, Reg::FirmwareVersion, 32, Access::RO, id.firmwareVersion);
    text(r, Reg::ManufacturerInfo, 48, Access::RO, id.manufacturerInfo);
    text(r, Reg::SerialNumber, 16, Access::RO, id.serialNumber);
    text(r, Reg::UserID, Reg::UserIDLength, Access::RW, id.userId);
    value(r, 0x0100, Access::RO, 2); // SFNC 2.7.1
    value(r, 0x0104, Access::RO, 7);
    value(r, 0x0108, Access::RO, 1);
    value(r, 0x010C, Access::RO, 2); // CoaXPress 2.1
    value(r, 0x0110, Access::RO, 1);
    value(r, 0x0114, Access::RO, 3);                             // DeviceTLType CoaXPress
    value(r, 0x0118, Access::RO, 0);                             // Areascan
    // Temperatures are fixed point in 1/256 degree: 42.5 * 256 = 10880 and 38.0 * 256 = 9728.
    // Converting through int32_t first keeps the conversion defined for a negative reading, which
    // as a double would lie outside uint32_t's range.
    value(r, 0x011C, Access::RO, uint32_t(int32_t(42.5 * 256))); // sensor, 1/256 degree
    value(r, 0x0120, Access::RO, uint32_t(int32_t(38.0 * 256))); // mainboard
    value(r, 0x0124, Access::RW, 0);                             // DeviceTemperatureSelector
    value(r, Reg::DeviceReset, Access::WO, 0);

    // Image format
    value(r, 0x1000, Access::RO, 2048);       // SensorWidth
    value(r, 0x1004, Access::RO, 2048);       // SensorHeight
    value(r, 0x1010, Access::RW, 2048);       // Width
    value(r, 0x1014, Access::RW, 2048);       // Height
    value(r, 0x1018, Access::RW, 0);          // OffsetX
    value(r, 0x101C, Access::RW, 0);          // OffsetY
    value(r, 0x1020, Access::RW, 0x01080001); // Mono8
    value(r, 0x1024, Access::RW, 1);          // BinningHorizontal
    value(r, 0x1028, Access::RW, 1);          // BinningVertical
    value(r, 0x102C, Access::RW, 0);          // ReverseX, ReverseY
    value(r, 0x1030, Access::RW, 0);          // TestPattern

    // Acquisition
    value(r, 0x2000, Access::RW, 0); // AcquisitionMode
    value(r, Reg::AcquisitionStart, Access::RW, 0);
    value(r, Reg::AcquisitionStop, Access::RW, 0);
    value(r, 0x200C, Access::RW, 1); // AcquisitionFrameCount
    // The frame rate is the only 8-byte register here: a double covering 0x2010 to 0x2017, which
    // is why the next register starts at 0x2018.
    r->add(0x2010, 8, Access::RW, RegisterKind::Value);
    r->setF64(0x2010, 30.0);             // AcquisitionFrameRate
    value(r, 0x2018, Access::RW, 20000); // ExposureTimeRaw: 10 ms in half microseconds
    value(r, 0x201C, Access::RW, 0);     // TriggerSelector
    value(r, 0x2020, Access::RW, 0);     // TriggerMode[FrameStart]
    value(r, 0x2024, Access::RW, 0);     // TriggerMode[AcquisitionStart]
    value(r, 0x2028, Access::RW, 0);     // TriggerSource[...]
    value(r, 0x202C, Access::RW, 0);
    value(r, Reg::TriggerSoftware, Access::RW, 0);
    value(r, Reg::TriggerSoftware + 4, Access::RW, 0);
    value(r, 0x2040, Access::RW, 0); // GainSelector
    // Four float registers at 0x2044, 0x2048, 0x204C and 0x2050, one for each gain entry named
    // below, all starting at 0.0; 0x2054 is left out of the map.
    for (uint64_t a = 0x2044; a <= 0x2050; a += 4) {
        r->add(a, 4, Access::RW, RegisterKind::Value);
        r->setF32(a, 0.0f); // Gain[All, Red, Green, Blue]
    }
    value(r, 0x2058, Access::RW, 1); // AcquisitionFrameRateEnable

    // File access
    value(r, Reg::FileSelector, Access::RW, 0);
    value(r, Reg::FileOperationSelector, Access::RW, 0);
    value(r, Reg::FileOpenMode, Access::RW, 0);
    value(r, Reg::FileAccessOffset, Access::RW, 0);
    value(r, Reg::FileAccessLength, Access::RW, 0);
    value(r, Reg::FileOperationStatus, Access::RO, 0);
    value(r, Reg::FileOperationResult, Access::RO, 0);
    value(r, Reg::FileSize, Access::RO, 0);
    value(r, Reg::FileOperationExecute, Access::RW, 0);
    // The buffer's size is the caller's fileBufferLength and it gets no initial value.
    // BuildDescription writes its own fileBufferLength into the built-in description's
    // FileAccessBuffer length, so both should be given the same number for the description to
    // match this map.
    r->add(Reg::FileAccessBuffer, fileBufferLength, Access::RW, RegisterKind::Bytes);
}

} // namespace ZemSim
