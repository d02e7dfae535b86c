// One update record as the library keeps it: GenApi's record, its information pairs as
// plain strings, the file it came from and its number among the file's valid records. Also
// the reading and numbering that the list, the record and the update share.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "FirmwareUpdate/FirmwareUpdateInfo.h"
#include "FirmwareUpdate/FirmwareUpdateInfoCollector.h"
#include "ZemCam/Types.h"

namespace ZemCam {

class Device;

namespace Lib {

using InfoPairs = std::vector<std::pair<std::string, std::string>>;

// Reads every record of `file` into `collector` (no preferred language). Throws what GenApi
// throws; records delivered before a failure stay in the collector. Under a trust setting
// (UpdateFileTrust.h) a file that fails its signature check raises AccessException with the
// reason before any record is delivered.
void ReadUpdateRecords(const std::string& file,
                       GenApi::CFirmwareUpdateDefaultInfoCollector& collector);

// The valid records among `records`, in their order: position i holds record number i.
// Invalid records are skipped and take no number.
std::vector<GenApi::CFirmwareUpdateInfo>
ValidRecords(const std::vector<GenApi::CFirmwareUpdateInfo>& records);

// The record's key/value pairs in GenApi's order. A failure while copying ends the copy;
// the pairs copied until then are kept.
InfoPairs CopyInfoPairs(const GenApi::CFirmwareUpdateInfo& record);

} // namespace Lib

class FWUpdaterImpl {
public:
    FWUpdaterImpl(std::string fileName, int index, bool valid)
        : m_fileName(std::move(fileName)), m_index(index), m_valid(valid) {}
    FWUpdaterImpl(const FWUpdaterImpl&) = delete;
    FWUpdaterImpl& operator=(const FWUpdaterImpl&) = delete;

    // Keeps a copy of `record` and of its pairs.
    void SetRecord(const GenApi::CFirmwareUpdateInfo& record);
    void SetValid(bool valid) { m_valid = valid; }

    const GenApi::CFirmwareUpdateInfo& GetRecord() const { return m_record; }
    const std::string& GetFilename() const { return m_fileName; }
    int GetIndex() const { return m_index; }
    bool IsValid() const { return m_valid; }

    int GetNumInfoEntries() const { return static_cast<int>(m_entries.size()); }
    // "" when `i` is out of range.
    const char* GetInfoKey(int i) const;
    const char* GetInfo(int i) const;
    // First pair whose key is exactly `key`; -1 for null, "" or no match.
    int GetKeyIndex(const char* key) const;

    // Whether the record fits the device, asked of GenApi under the device's lock, then the
    // module's lock.
    bool CheckTargetDevice(Device* device, Result* result) const;

private:
    GenApi::CFirmwareUpdateInfo m_record;
    Lib::InfoPairs m_entries;
    std::string m_fileName;
    int m_index;
    bool m_valid;
};

} // namespace ZemCam
