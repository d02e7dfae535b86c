// The valid update records of one update file, read once and numbered in file order.
#include <memory>
#include <string>
#include <vector>

#include "FWUpdaterImpl.h"
#include "GCBase/Exception.h"
#include "ZemCam/FWUpdater.h"
#include "log.h"

namespace ZemCam {

class FWUpdaterListImpl {
public:
    explicit FWUpdaterListImpl(std::string fileName) : m_fileName(std::move(fileName)) {}

    // Reads the file and keeps its valid records. Records delivered before a failure of the
    // read are kept; the failure is logged and gives InvalidFile.
    Result Read();

    const std::string& GetFilename() const { return m_fileName; }
    int GetCount() const { return static_cast<int>(m_updaters.size()); }
    FWUpdater* Get(int index) const {
        return InRange(index) ? m_updaters[static_cast<std::size_t>(index)].get() : nullptr;
    }
    FWUpdater* Release(int index) {
        return InRange(index) ? m_updaters[static_cast<std::size_t>(index)].release() : nullptr;
    }

private:
    bool InRange(int index) const { return index >= 0 && index < GetCount(); }
    void Append(const GenApi::CFirmwareUpdateInfo& record);

    std::string m_fileName;
    // Slot i holds record number i; a handed-over record leaves its slot empty.
    std::vector<std::unique_ptr<FWUpdater>> m_updaters;
};

Result FWUpdaterListImpl::Read() {
    Result result = OK;
    GenApi::CFirmwareUpdateDefaultInfoCollector collector;
    try {
        Lib::ReadUpdateRecords(m_fileName, collector);
    } catch (const GenICam_3_2::GenericException& e) {
        ZEM_LOG(Error, "FWUpdaterList file=" << m_fileName << " error " << e.GetDescription());
        result = InvalidFile;
    } catch (...) {
        ZEM_LOG(Error, "FWUpdaterList file=" << m_fileName << "unknown error");
        result = InvalidFile;
    }
    try {
        for (const GenApi::CFirmwareUpdateInfo& record : Lib::ValidRecords(collector.GetInfos())) {
            Append(record);
        }
    } catch (...) {
        ZEM_LOG(Error, "FWUpdaterList file=" << m_fileName << "unknown error");
        result = InvalidFile;
    }
    return result;
}

void FWUpdaterListImpl::Append(const GenApi::CFirmwareUpdateInfo& record) {
    auto impl = std::make_unique<FWUpdaterImpl>(m_fileName, GetCount(), true);
    impl->SetRecord(record);
    auto updater = std::make_unique<FWUpdater>(impl.get());
    impl.release();
    m_updaters.push_back(std::move(updater));
}

FWUpdaterList::FWUpdaterList(const char* file, Result* result)
    : m_impl(new FWUpdaterListImpl(file ? file : "")) {
    const Result read = m_impl->Read();
    if (result) {
        *result = read;
    }
}

FWUpdaterList::~FWUpdaterList() {
    delete m_impl;
}

const char* FWUpdaterList::GetFilename() const {
    return m_impl->GetFilename().c_str();
}

int FWUpdaterList::GetCount() const {
    return m_impl->GetCount();
}

FWUpdater* FWUpdaterList::GetUpdater(int index) const {
    return m_impl->Get(index);
}

FWUpdater* FWUpdaterList::MoveUpdater(int index) const {
    return m_impl->Release(index);
}

} // namespace ZemCam
