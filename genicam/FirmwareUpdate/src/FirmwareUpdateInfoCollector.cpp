/*
 * Keeps a copy of each record handed to it, in order, and always returns true.
 */
#include "FirmwareUpdate/FirmwareUpdateInfoCollector.h"

namespace GenApi_3_2 {

bool CFirmwareUpdateDefaultInfoCollector::OnUpdateRead(const CFirmwareUpdateInfo& info) {
    m_infos.push_back(info);
    return true;
}

} // namespace GenApi_3_2
