// The two zip levels of an update file: the outer archive with package.zip (and optionally
// META-INF/signature.p7s), and package.zip with Control.xml and the payloads. Opening checks
// the outer level, hashes package.zip and finds Control.xml; every failure raises the
// GenICam exception a caller of the update module expects.
#pragma once

#include "FirmwareUpdate/FirmwareUpdateData.h"
#include "read/ZipArchive.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace GenApi_3_2::Guf {

class GufContainer {
public:
    // FileNotFoundException, FileIOException or FormatException when the file is no update file.
    explicit GufContainer(const std::string& gufPath);
    ~GufContainer();
    GufContainer(const GufContainer&) = delete;
    GufContainer& operator=(const GufContainer&) = delete;

    const SFirmwareUpdatePackageHash& PackageHash() const { return m_packageHash; }
    std::uint64_t PackageSize() const { return m_package.size(); }
    bool HasMetaInfFolder() const { return m_hasMetaInf; }
    bool HasSignature() const { return m_hasSignature; }
    // The bytes of package.zip exactly as stored in the file (what a signature covers).
    const std::vector<std::uint8_t>& PackageBytes() const { return m_package; }
    // The bytes of META-INF/signature.p7s, or why they could not be read (too large,
    // damaged). Empty bytes and no error when the file is unsigned.
    const std::vector<std::uint8_t>& SignatureBytes() const { return m_signature; }
    const std::string& SignatureReadError() const { return m_signatureError; }
    // Control.xml, expanded (FormatException or FileIOException when it cannot be read).
    std::vector<std::uint8_t> ReadControlXml() const;

    // The payload `name` (a path inside package.zip, case-insensitive), or nothing.
    std::optional<ZipMember> FindPayload(const std::string& name) const;
    // Streams a payload through `sink`, checking it expands within the limit; raises
    // FileNotFoundException when it is missing, FormatException when too large,
    // FileIOException when its data is damaged. Returns the number of bytes.
    std::uint64_t
    ReadPayload(const std::string& name,
                const std::function<void(const std::uint8_t*, std::size_t)>& sink) const;

    const std::string& Path() const { return m_path; }

private:
    void ReadSignature(const ZipArchive& outer);

    std::string m_path;
    std::vector<std::uint8_t> m_package;
    SFirmwareUpdatePackageHash m_packageHash{};
    std::unique_ptr<ZipArchive> m_inner; // reads m_package, so it is declared after it
    ZipMember m_control;
    bool m_hasMetaInf = false;
    bool m_hasSignature = false;
    std::vector<std::uint8_t> m_signature;
    std::string m_signatureError;
};

// True when `name` could leave package.zip: an absolute path, a drive letter, or a ".."
// component (with either slash).
bool IsUnsafePayloadName(const std::string& name);

} // namespace GenApi_3_2::Guf
