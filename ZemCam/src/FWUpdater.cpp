// The public update record handle: every operation forwards to its FWUpdaterImpl; the update
// itself runs in an UpdateContext.
#include "ZemCam/FWUpdater.h"

#include <string>
#include <vector>

#include "FWUpdaterImpl.h"
#include "GCBase/Exception.h"
#include "UpdateContext.h"
#include "ZemCam/Interface.h"
#include "log.h"

namespace ZemCam {
namespace {

// Finds valid record number `index` of `impl`'s file and keeps it. Returns OK, InvalidArgs or
// InvalidFile, with the failure logged.
Result LoadRecord(FWUpdaterImpl& impl) {
    const std::string& file = impl.GetFilename();
    const int index = impl.GetIndex();
    // A negative index skips the file entirely and ends in the InvalidArgs log below.
    if (index >= 0) {
        try {
            GenApi::CFirmwareUpdateDefaultInfoCollector collector;
            // With a trust setting, this checks the file's signature and throws AccessException
            // when the package read differs from the one checked.
            Lib::ReadUpdateRecords(file, collector);
            // The index counts valid records only. For records [valid, invalid, valid], index 1
            // picks the third record.
            const std::vector<GenApi::CFirmwareUpdateInfo> valid =
                Lib::ValidRecords(collector.GetInfos());
            // An index at or past the valid count falls through to InvalidArgs.
            if (static_cast<std::size_t>(index) < valid.size()) {
                impl.SetRecord(valid[static_cast<std::size_t>(index)]);
                return OK;
            }
        } catch (const GenICam_3_2::GenericException& e) {
            // GenICam failures, including an untrusted or changed file, give InvalidFile with
            // their description.
            ZEM_LOG(Error, "FWUpdater file=" << file << " error " << e.GetDescription());
            return InvalidFile;
        } catch (...) {
            ZEM_LOG(Error, "FWUpdater file=" << file << "unknown error");
            return InvalidFile;
        }
    }
    ZEM_LOG(Error, "FWUpdater file=" << file << " index=" << index << " -- invalid index");
    return InvalidArgs;
}

} // namespace

// A null file becomes an empty name. The handle is always built, and IsValid records whether a
// record was found.
FWUpdater::FWUpdater(const char* file, int index, Result* result)
    : m_impl(new FWUpdaterImpl(file ? file : "", index, true)) {
    const Result loaded = LoadRecord(*m_impl);
    m_impl->SetValid(loaded == OK);
    if (result) {
        *result = loaded;
    }
}

// Takes ownership of `impl`; the destructor deletes it.
FWUpdater::FWUpdater(FWUpdaterImpl* impl) : m_impl(impl) {}

FWUpdater::~FWUpdater() {
    delete m_impl;
}

const char* FWUpdater::GetFilename() const {
    return m_impl->GetFilename().c_str();
}

int FWUpdater::GetIndex() const {
    return m_impl->GetIndex();
}

bool FWUpdater::IsValid() const {
    return m_impl->IsValid();
}

int FWUpdater::GetNumInfoEntries() const {
    return m_impl->GetNumInfoEntries();
}

const char* FWUpdater::GetInfoKey(int i) const {
    return m_impl->GetInfoKey(i);
}

const char* FWUpdater::GetInfo(int i) const {
    return m_impl->GetInfo(i);
}

const char* FWUpdater::GetInfo(const char* key) const {
    // An unknown key gives index -1, for which GetInfo returns "".
    return m_impl->GetInfo(m_impl->GetKeyIndex(key));
}

int FWUpdater::GetKeyIndex(const char* key) const {
    return m_impl->GetKeyIndex(key);
}

bool FWUpdater::CheckTargetDevice(Device* device, Result* result) {
    return m_impl->CheckTargetDevice(device, result);
}

Result FWUpdater::ExecUpdate(Interface* interface, int deviceIndex, FWUpdateCallback callback,
                             void* userData) {
    // A null interface gives InvalidArgs and a closed one NotOpened, both before any update
    // starts.
    if (interface == nullptr) {
        return InvalidArgs;
    }
    if (!interface->IsOpened()) {
        return NotOpened;
    }
    // The package applied must be the one this record was read from.
    return Lib::RunUpdate(this, interface, deviceIndex, callback, userData, Lib::ApplyWithGenApi,
                          &m_impl->GetRecord().GetPackageHash());
}

} // namespace ZemCam
