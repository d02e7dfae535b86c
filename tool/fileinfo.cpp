// --file-info: the records of update files and the devices each record fits.
#include <memory>
#include <string>
#include <vector>

#include "ZemCam/ZemCam.h"
#include "device_values.h"
#include "location.h"
#include "operations.h"
#include "output.h"

namespace {

// A device that fits a record, with its version read once so the printout need not query the
// device again.
struct MatchedDevice {
    ZemCam::Device* device;
    std::string version;
};

// Keeps each device the record targets, in input order. Unless ignoreVersion is set, a device
// already at the record's version is dropped. Example: record Version "2.0" and devices at "1.0"
// and "2.0" keep only the first.
std::vector<MatchedDevice> matchDevices(ZemCam::FWUpdater* record,
                                        const std::vector<ZemCam::Device*>& devices,
                                        bool ignoreVersion) {
    std::vector<MatchedDevice> matched;
    const std::string recordVersion = record->GetInfo("Version");
    for (ZemCam::Device* device : devices) {
        if (!record->CheckTargetDevice(device, nullptr)) {
            continue;
        }
        std::string version = FeatureText(*device, "DeviceVersion");
        if (!ignoreVersion && version == recordVersion) {
            continue;
        }
        matched.push_back({device, version});
    }
    return matched;
}

void showRecord(ZemCam::FWUpdater* record, const std::vector<MatchedDevice>& matched,
                bool allInfo) {
    PrintLine("  " + GetIndexStr(record->GetIndex()));
    if (allInfo) {
        for (int i = 0; i < record->GetNumInfoEntries(); ++i) {
            PrintLine("      " + Visible(record->GetInfoKey(i)) + " : " +
                      Visible(record->GetInfo(i)));
        }
    } else {
        PrintLine("      Version     : " + Visible(record->GetInfo("Version")));
        PrintLine("      Description : " + Visible(record->GetInfo("Description")));
    }
    if (!matched.empty()) {
        PrintLine("      Matched device:");
        const std::string recordVersion = record->GetInfo("Version");
        for (const MatchedDevice& m : matched) {
            std::string line = "        " + GetLocationStr(m.device) + " " +
                               Visible(m.device->GetModelName()) +
                               " Version: " + Visible(m.version);
            // Reachable only with ignoreVersion, since otherwise matchDevices already dropped
            // devices at the record's version.
            if (m.version == recordVersion) {
                line += " (same version)";
            }
            PrintLine(line);
        }
    }
    PrintLine("");
}

void showFile(const char* path, const std::vector<ZemCam::Device*>& devices, bool allInfo,
              bool matchOnly, bool ignoreVersion) {
    ZemCam::Result result = ZemCam::OK;
    // An unreadable file is reported and skipped; the files after it are still processed.
    std::unique_ptr<ZemCam::FWUpdaterList> list(new ZemCam::FWUpdaterList(path, &result));
    if (result != ZemCam::OK) {
        PrintLine(std::string(path) + " -- open fail");
        PrintLine("");
        return;
    }
    // The file name is printed just before the first record shown, so a file whose records are all
    // filtered out prints only a blank line.
    bool namePrinted = false;
    for (int k = 0; k < list->GetCount(); ++k) {
        ZemCam::FWUpdater* record = list->GetUpdater(k);
        if (!record) {
            continue;
        }
        std::vector<MatchedDevice> matched = matchDevices(record, devices, ignoreVersion);
        // With matchOnly, a record is hidden when no device fits it or every fitting device
        // already has its version.
        if (matchOnly && matched.empty()) {
            continue;
        }
        if (!namePrinted) {
            PrintLine(record->GetFilename());
            namePrinted = true;
        }
        showRecord(record, matched, allInfo);
    }
    PrintLine("");
}

} // namespace

// Files are handled one after another against the same device list, in the order given.
void ShowFileAndTest(const std::vector<const char*>& files,
                     const std::vector<ZemCam::Device*>& devices, bool allInfo, bool matchOnly,
                     bool ignoreVersion) {
    for (const char* path : files) {
        showFile(path, devices, allInfo, matchOnly, ignoreVersion);
    }
}
