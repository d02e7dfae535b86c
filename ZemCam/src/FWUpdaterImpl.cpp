// Update records: reading and numbering, key lookup and the test whether a record fits a
// device.
#include "FWUpdaterImpl.h"

#include <cstring>
#include <exception>

#include "DeviceImpl.h"
#include "FirmwareUpdate/FirmwareUpdater.h"
#include "GCBase/Exception.h"
#include "UpdateFileTrust.h"
#include "ZemCam/Device.h"
#include "lock.h"
#include "log.h"

namespace ZemCam {
namespace {

// Serialises every matching test of the process: GenApi's updater is not thread-safe, and a
// test reads the device's features while it runs. Taken after the device's lock.
Lib::DebugMutex g_Mutex;

} // namespace

namespace Lib {

void ReadUpdateRecords(const std::string& file,
                       GenApi::CFirmwareUpdateDefaultInfoCollector& collector) {
    GenApi::CFirmwareUpdater updater;
    const std::optional<std::string> trust = TrustSetting();
    if (!trust) {
        updater.ReadFirmwareUpdateInfos(GenICam_3_2::gcstring(file), collector, nullptr);
        return;
    }
    const GenApi::SFirmwareUpdatePackageHash checked = RequireTrustedFile(file, *trust);
    // The file is opened again to read it; only records of the package whose signature was
    // checked are handed on, so a file replaced in between is refused.
    GenApi::CFirmwareUpdateDefaultInfoCollector read;
    std::exception_ptr failure;
    try {
        updater.ReadFirmwareUpdateInfos(GenICam_3_2::gcstring(file), read, nullptr);
    } catch (...) {
        failure = std::current_exception();
    }
    for (const GenApi::CFirmwareUpdateInfo& record : read.GetInfos()) {
        if (record.GetPackageHash() != checked) {
            GCTHROW(AccessException,
                    "'%s' changed while it was read: its package is not the one whose signature "
                    "was checked",
                    file.c_str());
        }
    }
    for (const GenApi::CFirmwareUpdateInfo& record : read.GetInfos()) {
        collector.OnUpdateRead(record);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

std::vector<GenApi::CFirmwareUpdateInfo>
ValidRecords(const std::vector<GenApi::CFirmwareUpdateInfo>& records) {
    std::vector<GenApi::CFirmwareUpdateInfo> valid;
    for (const GenApi::CFirmwareUpdateInfo& record : records) {
        if (record.IsValid()) {
            valid.push_back(record);
        }
    }
    return valid;
}

InfoPairs CopyInfoPairs(const GenApi::CFirmwareUpdateInfo& record) {
    InfoPairs pairs;
    try {
        const std::size_t count = record.GetCountOfInfos();
        for (std::size_t i = 0; i < count; ++i) {
            std::string key = record.GetInfoKey(i).str();
            std::string value = record.GetInfo(i).str();
            pairs.emplace_back(std::move(key), std::move(value));
        }
    } catch (...) {
        // A record whose pairs cannot all be read still names its update; keep what was read.
    }
    return pairs;
}

} // namespace Lib

void FWUpdaterImpl::SetRecord(const GenApi::CFirmwareUpdateInfo& record) {
    m_record = record;
    m_entries = Lib::CopyInfoPairs(record);
}

const char* FWUpdaterImpl::GetInfoKey(int i) const {
    if (i < 0 || i >= GetNumInfoEntries()) {
        return "";
    }
    return m_entries[static_cast<std::size_t>(i)].first.c_str();
}

const char* FWUpdaterImpl::GetInfo(int i) const {
    if (i < 0 || i >= GetNumInfoEntries()) {
        return "";
    }
    return m_entries[static_cast<std::size_t>(i)].second.c_str();
}

int FWUpdaterImpl::GetKeyIndex(const char* key) const {
    if (key == nullptr || *key == '\0') {
        return -1;
    }
    const std::size_t length = std::strlen(key);
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const std::string& candidate = m_entries[i].first;
        if (candidate.size() == length && std::memcmp(candidate.data(), key, length) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool FWUpdaterImpl::CheckTargetDevice(Device* device, Result* result) const {
    Result outcome = OK;
    bool fits = false;
    if (device == nullptr) {
        outcome = InvalidArgs;
    } else {
        DeviceImpl* impl = device->GetImpl();
        ZEM_LOCK(impl->Mutex());
        GenApi::INodeMap* nodeMap = impl->GetNodeMap();
        if (nodeMap == nullptr) {
            outcome = NotOpened;
        } else if (!m_valid) {
            outcome = InvalidFile;
        } else {
            ZEM_LOCK(g_Mutex);
            try {
                GenApi::CFirmwareUpdater updater;
                fits = updater.FirmwareUpdateMatchesDevice(nodeMap, m_record);
            } catch (const std::exception& e) {
                ZEM_LOG(Debug, "FWUpdater target check fail -- " << e.what());
                fits = false;
                outcome = AccessError;
            } catch (...) {
                fits = false;
                outcome = AccessError;
            }
        }
    }
    if (result) {
        *result = outcome;
    }
    return fits;
}

} // namespace ZemCam
