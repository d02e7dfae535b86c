// --update: choose a record, show the plan, confirm, run the update with a live progress
// display, and show the device as it runs afterwards.
#include <cctype>
#include <csignal>
#include <iostream>
#include <memory>
#include <string>

#include "ZemCam/ZemCam.h"
#include "device_values.h"
#include "location.h"
#include "operations.h"
#include "output.h"

namespace {

const char* const kRule = "================================";

// True while the last thing printed is a progress line that the next partial report may
// redraw in place.
bool Partial = false;

// The device's identification values, indented under the plan and the result.
void showDeviceValues(ZemCam::Device& device) {
    for (const DeviceValue& value : kDeviceValues) {
        PrintLine(std::string("    ") + value.label + Visible(FeatureText(device, value.feature)));
    }
}

bool checkMatch(ZemCam::FWUpdater* record, ZemCam::Device* device, bool ignoreVersion) {
    if (!record->CheckTargetDevice(device, nullptr)) {
        return false;
    }
    return ignoreVersion || std::string(record->GetInfo("Version")) != device->GetVersion();
}

// Milliseconds shown as whole seconds, rounded up; "" below one second.
std::string estimate(const char* label, int ms) {
    if (ms <= 999) {
        return "";
    }
    const long long seconds = (static_cast<long long>(ms) + 999) / 1000;
    return std::string(" (") + label + std::to_string(seconds) + " Sec.)";
}

void cb_update(ZemCam::FWUpdateCallbackType type, const char* text, int value, void*) {
    const std::string what = Visible(text ? text : "");
    if (type == ZemCam::PartialProgress) {
        if (!g_IsInteractive) {
            return;
        }
        PrintText(Partial ? "\r" : "\n");
        // Flushed too, so that the redrawn line shows while the step runs.
        PrintText("Progress: " + what + " " + std::to_string(value) + "%");
        Partial = true;
        return;
    }
    PrintText("\n");
    Partial = false;
    switch (type) {
    case ZemCam::Begin:
        PrintText("Begin:    " + what + estimate("Total Estimated time = ", value));
        break;
    case ZemCam::Success:
        PrintText("Success:  " + what);
        break;
    case ZemCam::Failure:
        PrintText("Failure:  " + what);
        break;
    default:
        PrintText("Progress: " + what + estimate("Estimated time = ", value));
        break;
    }
}

// Reads one answer line; only "y", after optional leading white space, confirms.
bool confirmed() {
    PrintText("Do you update the device with this update date? [y/n] ");
    std::cout.flush();
    std::string answer;
    if (!std::getline(std::cin, answer)) {
        return false;
    }
    std::size_t start = 0;
    while (start < answer.size() && std::isspace(static_cast<unsigned char>(answer[start]))) {
        ++start;
    }
    return answer.compare(start, std::string::npos, "y") == 0;
}

// Picks the record to apply and takes it from the list; null after printing why not.
ZemCam::FWUpdater* chooseRecord(ZemCam::FWUpdaterList& list, ZemCam::Device* device,
                                const char* file, int index, bool ignoreVersion) {
    if (index < 0) {
        for (int k = 0; k < list.GetCount(); ++k) {
            ZemCam::FWUpdater* record = list.GetUpdater(k);
            if (record && checkMatch(record, device, ignoreVersion)) {
                return list.MoveUpdater(k);
            }
        }
        PrintLine(std::string("Error: '") + file + "' is not matched to " + GetLocationStr(device));
        return nullptr;
    }
    ZemCam::FWUpdater* record = list.GetUpdater(index);
    if (!record) {
        PrintLine("Error: " + GetIndexStr(index) + " is out of range in '" + file + "'");
        return nullptr;
    }
    if (!checkMatch(record, device, ignoreVersion)) {
        PrintLine(std::string("Error: '") + file + "' " + GetIndexStr(index) +
                  " is not matched to " + GetLocationStr(device));
        return nullptr;
    }
    return list.MoveUpdater(index);
}

void showPlan(ZemCam::FWUpdater& record, ZemCam::Device* device) {
    PrintLine(std::string("Update file : ") + record.GetFilename() + " " +
              GetIndexStr(record.GetIndex()));
    PrintLine("Description : " + Visible(record.GetInfo("Description")));
    PrintLine("");
    PrintLine("Target : " + GetLocationStr(device) + " " + Visible(device->GetModelName()));
    showDeviceValues(*device);
    const std::string version = record.GetInfo("Version");
    PrintLine(version.empty() ? "" : "    => update to " + Visible(version));
    PrintLine("");
}

// Once the camera is being written, nothing about our own output may stop the run: a reader
// that goes away (`zemflash -u ... | head`) must neither kill the process with SIGPIPE nor
// end it through a failed write before the update has finished and its result decides the
// exit status. Output that cannot be written is dropped from here on.
void makeOutputFailuresHarmless() {
    std::signal(SIGPIPE, SIG_IGN);
    if (g_OutStream) {
        g_OutStream->exceptions(std::ios_base::goodbit);
    }
}

// The update itself, with the interrupt signals ignored while it runs.
ZemCam::Result runUpdate(ZemCam::FWUpdater& record, ZemCam::Interface* face, int deviceIndex) {
    const int signals[] = {SIGINT, SIGTERM, SIGQUIT};
    for (int s : signals) {
        std::signal(s, SIG_IGN);
    }
    makeOutputFailuresHarmless();
    Partial = false;
    PrintText(kRule);
    ZemCam::Result result = record.ExecUpdate(face, deviceIndex, cb_update, nullptr);
    PrintText("\n");
    PrintLine(kRule);
    for (int s : signals) {
        std::signal(s, SIG_DFL);
    }
    return result;
}

} // namespace

bool ExecUpdate(ZemCam::Device* device, const char* file, int index, bool ignoreVersion,
                bool noPrompt) {
    if (!device || !device->IsOpened()) {
        PrintLine("Error: device open fail");
        return false;
    }
    std::unique_ptr<ZemCam::FWUpdater> record;
    {
        ZemCam::Result result = ZemCam::OK;
        ZemCam::FWUpdaterList list(file, &result);
        if (result != ZemCam::OK) {
            PrintLine(std::string("Error: '") + file + "'  open fail");
            return false;
        }
        record.reset(chooseRecord(list, device, file, index, ignoreVersion));
        if (!record) {
            return false;
        }
    }
    showPlan(*record, device);
    if (!noPrompt && !confirmed()) {
        PrintLine("Cancelled.");
        return false;
    }

    ZemCam::Interface* face = device->GetParent();
    const int deviceIndex = device->GetIndex();
    device->Close();
    ZemCam::Result result = runUpdate(*record, face, deviceIndex);
    if (result != ZemCam::OK) {
        PrintLine(std::string("Update failure, result=") + ZemCam::ToString(result));
        return false;
    }
    PrintLine("Update success.");
    PrintLine("");

    result = face->UpdateDeviceList(kListTimeoutMs, nullptr);
    if (result != ZemCam::OK) {
        PrintLine("Warning: Interface " + std::to_string(face->GetIndex()) +
                  " UpdateDeviceList fail, result=" + ZemCam::ToString(result));
        return false;
    }
    PrintLine("Result : " + GetLocationStr(face->GetIndex(), deviceIndex) + " " +
              Visible(face->GetDeviceModelName(deviceIndex)));
    ZemCam::Result openResult = ZemCam::OK;
    std::unique_ptr<ZemCam::Device> reopened(new ZemCam::Device(face, deviceIndex, &openResult));
    if (openResult != ZemCam::OK) {
        PrintLine("Error: device open fail");
        PrintLine("");
        return true;
    }
    showDeviceValues(*reopened);
    PrintLine("");
    return true;
}
