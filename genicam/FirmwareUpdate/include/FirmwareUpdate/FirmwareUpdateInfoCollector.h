// Receives the updates of a file as the reader finds them.
#pragma once

#include "FirmwareUpdate/FirmwareUpdateExport.h"
#include "FirmwareUpdate/FirmwareUpdateInfo.h"

#include <vector>

namespace GenApi_3_2 {

class FWUPDATE_API IFirmwareUpdateInfoCollector {
public:
    virtual ~IFirmwareUpdateInfoCollector() = default;
    // Called once per update, in file order, as soon as it has been read and checked.
    // Return false to receive no further updates (the rest of the file is still checked).
    // Exceptions propagate to the caller of the reader unchanged.
    virtual bool OnUpdateRead(const CFirmwareUpdateInfo& info) = 0;
};

// Keeps a copy of every update, in order, and always asks for more.
class FWUPDATE_API CFirmwareUpdateDefaultInfoCollector : public IFirmwareUpdateInfoCollector {
public:
    bool OnUpdateRead(const CFirmwareUpdateInfo& info) override;

    const std::vector<CFirmwareUpdateInfo>& GetInfos() const { return m_infos; }
    std::size_t GetCount() const { return m_infos.size(); }

private:
    std::vector<CFirmwareUpdateInfo> m_infos;
};

} // namespace GenApi_3_2
