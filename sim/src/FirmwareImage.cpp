/*
 * Builds and checks firmware images laid out as a fixed header, the payload, then a SHA-1 digest
 * of header and payload. The header holds the magic, format version, header length, payload
 * length, three NUL-padded text fields and three description-version numbers, with every integer
 * little-endian. BuildFirmwareImage writes this layout and VerifyFirmwareImage reads it back, so
 * both depend on the same offsets below.
 */
#include "ZemSim/FirmwareImage.h"

#include <openssl/sha.h>

#include <cstring>

namespace ZemSim {
namespace {

constexpr char kMagic[8] = {'Z', 'E', 'M', 'S', 'I', 'M', 'F', 'W'};
constexpr uint16_t kFormatVersion = 1;

// Each text field starts at its offset and runs kImageModelSize or kImageVersionSize bytes. The
// description version is three consecutive 16-bit values.
constexpr size_t kOffFormat = 8;
constexpr size_t kOffHeaderLength = 10;
constexpr size_t kOffPayloadLength = 12;
constexpr size_t kOffModel = 16;
constexpr size_t kOffDeviceVersion = 80;
constexpr size_t kOffFirmwareVersion = 112;
constexpr size_t kOffDescription = 144;

void put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

uint16_t get16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}

uint32_t get32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The text must be strictly shorter than its field, so at least one NUL follows it, and must not
// contain a NUL itself. The padding is already zero because the output vector is zero-filled.
bool putText(uint8_t* p, size_t field, const std::string& text) {
    if (text.size() >= field || text.find('\0') != std::string::npos)
        return false;
    std::memcpy(p, text.data(), text.size());
    return true;
}

// A text field must hold printable ASCII followed only by NUL bytes.
bool getText(const uint8_t* p, size_t field, std::string* text) {
    size_t n = 0;
    while (n < field && p[n] != 0) {
        if (p[n] < 0x20 || p[n] > 0x7e)
            return false;
        ++n;
    }
    // A field without a NUL is rejected, and every byte after the first NUL must be NUL too. In a
    // 4-byte field, "ab" followed by two NULs passes, while "ab", NUL, "x" fails.
    if (n == field)
        return false;
    for (size_t i = n; i < field; ++i)
        if (p[i] != 0)
            return false;
    text->assign(reinterpret_cast<const char*>(p), n);
    return true;
}

} // namespace

const char* ToString(ImageCheck check) {
    switch (check) {
    case ImageCheck::Valid:
        return "Valid";
    case ImageCheck::TooShort:
        return "TooShort";
    case ImageCheck::BadMagic:
        return "BadMagic";
    case ImageCheck::BadFormatVersion:
        return "BadFormatVersion";
    case ImageCheck::BadLength:
        return "BadLength";
    case ImageCheck::BadChecksum:
        return "BadChecksum";
    case ImageCheck::WrongModel:
        return "WrongModel";
    case ImageCheck::BadText:
        return "BadText";
    }
    // Reached only for a value outside the listed enumerators.
    return "Unknown";
}

bool BuildFirmwareImage(const FirmwareImageInfo& info, std::vector<uint8_t>* image) {
    image->clear();
    // The payload length must fit its 32-bit header field. On this or any later false return,
    // image stays empty.
    if (info.payload.size() > 0xFFFFFFFFu)
        return false;
    std::vector<uint8_t> out(kImageHeaderSize + info.payload.size() + kImageChecksumSize, 0);
    uint8_t* h = out.data();
    std::memcpy(h, kMagic, sizeof kMagic);
    put16(h + kOffFormat, kFormatVersion);
    put16(h + kOffHeaderLength, uint16_t(kImageHeaderSize));
    put32(h + kOffPayloadLength, uint32_t(info.payload.size()));
    if (!putText(h + kOffModel, kImageModelSize, info.model) ||
        !putText(h + kOffDeviceVersion, kImageVersionSize, info.deviceVersion) ||
        !putText(h + kOffFirmwareVersion, kImageVersionSize, info.firmwareVersion))
        return false;
    put16(h + kOffDescription, info.descriptionMajor);
    put16(h + kOffDescription + 2, info.descriptionMinor);
    put16(h + kOffDescription + 4, info.descriptionSubMinor);
    if (!info.payload.empty())
        std::memcpy(h + kImageHeaderSize, info.payload.data(), info.payload.size());
    const size_t signedSize = kImageHeaderSize + info.payload.size();
    // The digest covers everything before it and fills the trailing kImageChecksumSize bytes.
    SHA1(out.data(), signedSize, out.data() + signedSize);
    image->swap(out);
    return true;
}

ImageCheck VerifyFirmwareImage(const uint8_t* data, size_t size, const std::string& model,
                               FirmwareImageInfo* info) {
    if (data == nullptr || size < kImageHeaderSize + kImageChecksumSize)
        return ImageCheck::TooShort;
    if (std::memcmp(data, kMagic, sizeof kMagic) != 0)
        return ImageCheck::BadMagic;
    // A header-length field other than kImageHeaderSize is reported as a format mismatch, not as
    // BadLength.
    if (get16(data + kOffFormat) != kFormatVersion ||
        get16(data + kOffHeaderLength) != kImageHeaderSize)
        return ImageCheck::BadFormatVersion;
    // The payload length is held in 64 bits, so adding the header and checksum sizes to a length
    // near 0xFFFFFFFF cannot wrap before the comparison with size.
    const uint64_t payload = get32(data + kOffPayloadLength);
    if (kImageHeaderSize + payload + kImageChecksumSize != size)
        return ImageCheck::BadLength;
    uint8_t digest[SHA_DIGEST_LENGTH];
    SHA1(data, kImageHeaderSize + payload, digest);
    if (std::memcmp(digest, data + kImageHeaderSize + payload, sizeof digest) != 0)
        return ImageCheck::BadChecksum;
    FirmwareImageInfo decoded;
    // The text fields are examined only after the digest matches, so a corrupted image reports
    // BadChecksum rather than BadText.
    if (!getText(data + kOffModel, kImageModelSize, &decoded.model) ||
        !getText(data + kOffDeviceVersion, kImageVersionSize, &decoded.deviceVersion) ||
        !getText(data + kOffFirmwareVersion, kImageVersionSize, &decoded.firmwareVersion))
        return ImageCheck::BadText;
    // An empty model accepts an image for any model.
    if (!model.empty() && decoded.model != model)
        return ImageCheck::WrongModel;
    // With a null info only the verdict is returned, and the description numbers and payload are
    // not decoded.
    if (info != nullptr) {
        decoded.descriptionMajor = get16(data + kOffDescription);
        decoded.descriptionMinor = get16(data + kOffDescription + 2);
        decoded.descriptionSubMinor = get16(data + kOffDescription + 4);
        decoded.payload.assign(data + kImageHeaderSize, data + kImageHeaderSize + payload);
        *info = std::move(decoded);
    }
    return ImageCheck::Valid;
}

} // namespace ZemSim
