// The firmware image format of the simulated cameras.
//
// An image is a fixed 160-byte header, the payload, and a 20-byte SHA-1 of header and
// payload. All numbers are little-endian; texts are NUL-padded ASCII.
//
//   offset  size  field
//        0     8  magic "ZEMSIMFW"
//        8     2  format version (1)
//       10     2  header length (160)
//       12     4  payload length in bytes
//       16    64  target model name (DeviceModelName the image is built for)
//       80    32  new DeviceVersion
//      112    32  new DeviceFirmwareVersion
//      144     2  description file version major (0 = keep the current description)
//      146     2  description file version minor
//      148     2  description file version subminor
//      150    10  reserved, zero
//      160     n  payload (opaque bytes)
//    160+n    20  SHA-1 of bytes 0 .. 160+n-1
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ZemSim {

constexpr size_t kImageHeaderSize = 160;
constexpr size_t kImageChecksumSize = 20;
constexpr size_t kImageModelSize = 64;
constexpr size_t kImageVersionSize = 32;

struct FirmwareImageInfo {
    std::string model;           // at most 63 characters
    std::string deviceVersion;   // at most 31 characters
    std::string firmwareVersion; // at most 31 characters
    // New description file version; all zero keeps the camera's description as it is.
    uint16_t descriptionMajor = 0;
    uint16_t descriptionMinor = 0;
    uint16_t descriptionSubMinor = 0;
    std::vector<uint8_t> payload;
};

enum class ImageCheck {
    Valid,
    TooShort,
    BadMagic,
    BadFormatVersion,
    BadLength,
    BadChecksum,
    WrongModel,
    BadText,
};

// Printable name of a check result, e.g. "BadChecksum".
const char* ToString(ImageCheck check);

// Builds a valid image. Texts longer than their field are an error: returns false and
// leaves `image` empty.
bool BuildFirmwareImage(const FirmwareImageInfo& info, std::vector<uint8_t>* image);

// Checks an image against the camera model it is meant for (empty `model` skips that
// test) and, when valid and `info` is given, decodes it.
ImageCheck VerifyFirmwareImage(const uint8_t* data, size_t size, const std::string& model,
                               FirmwareImageInfo* info);

} // namespace ZemSim
