// One update of an update file: its information entries (one value per key, in the reader's
// preferred language), its conditions, its procedure and the hash of the package it came from.
#pragma once

#include "FirmwareUpdate/FirmwareUpdateData.h"
#include "FirmwareUpdate/FirmwareUpdateExport.h"
#include "GCBase/GCString.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace GenApi_3_2 {

class FWUPDATE_API CFirmwareUpdateInfo {
public:
    // The data of a record; filled by the update-file reader only.
    struct Data;

    // An invalid record: no infos, no file name, no conditions, no steps.
    CFirmwareUpdateInfo();
    explicit CFirmwareUpdateInfo(std::shared_ptr<const Data> data);
    // Copies share the immutable data.
    CFirmwareUpdateInfo(const CFirmwareUpdateInfo&) = default;
    CFirmwareUpdateInfo& operator=(const CFirmwareUpdateInfo&) = default;
    CFirmwareUpdateInfo(CFirmwareUpdateInfo&&) noexcept = default;
    CFirmwareUpdateInfo& operator=(CFirmwareUpdateInfo&&) noexcept = default;
    ~CFirmwareUpdateInfo();

    // True for records made by reading an update file.
    bool IsValid() const;
    // The update file's path exactly as the reader was given it; "" when invalid.
    GenICam_3_2::gcstring GetUpdateFilename() const;

    // Number of distinct keys, in the order of their first appearance in the file.
    std::size_t GetCountOfInfos() const;
    // Key and value of entry `index`; InvalidArgumentException when out of range.
    GenICam_3_2::gcstring GetInfoKey(std::size_t index) const;
    GenICam_3_2::gcstring GetInfo(std::size_t index) const;
    // Value of `key` (exact, case-sensitive); "" or `defaultValue` when the key is absent.
    GenICam_3_2::gcstring GetInfo(const GenICam_3_2::gcstring& key) const;
    GenICam_3_2::gcstring GetInfo(const GenICam_3_2::gcstring& key,
                                  const GenICam_3_2::gcstring& defaultValue) const;
    // Language code of the value chosen for `key`; "" when it had none or the key is absent.
    GenICam_3_2::gcstring GetInfoLanguageCode(const GenICam_3_2::gcstring& key) const;

    // The version part of a device's firmware version text, found with the update's
    // VersionExtractionPattern: the highest-numbered capture group that took part in the first
    // non-empty match, or the whole match. LogicalErrorException when the pattern or the
    // VersionStyle is missing, RuntimeException when nothing matches.
    GenICam_3_2::gcstring
    ExtractVersionFromDeviceFirmwareVersion(const GenICam_3_2::gcstring& deviceVersion) const;

    // What applying the update needs. Empty for an invalid record.
    GenICam_3_2::gcstring GetProcedureId() const;
    const std::vector<SFirmwareUpdateCondition>& GetConditions() const;
    // The steps of every procedure with the update's procedure id, in file order.
    const SFirmwareUpdateProcedure& GetProcedureSteps() const;
    // SHA-256 of package.zip when the record was read (all zero when invalid).
    const SFirmwareUpdatePackageHash& GetPackageHash() const;
    // Position of the update among all updates of its file, from 0.
    std::size_t GetPositionInFile() const;

    // Equal when the chosen infos, the conditions and the procedure id are the same.
    bool operator==(const CFirmwareUpdateInfo& other) const;
    bool operator!=(const CFirmwareUpdateInfo& other) const { return !(*this == other); }

private:
    // The module's own parts reach what a record holds beyond its getters (null when invalid).
    friend const Data* DataOf(const CFirmwareUpdateInfo& info);
    std::shared_ptr<const Data> m_data;
};

} // namespace GenApi_3_2
