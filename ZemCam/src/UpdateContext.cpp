// The update context: the device side and the progress observer that GenApi's firmware
// updater calls back during one update, with the reset and reopening of the device.
#include "UpdateContext.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <ios>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DeviceImpl.h"
#include "FWUpdaterImpl.h"
#include "FirmwareUpdate/FirmwareUpdater.h"
#include "GCBase/Exception.h"
#include "UpdateGuard.h"
#include "ZemCam/Device.h"
#include "ZemCam/Feature.h"
#include "ZemCam/Interface.h"
#include "log.h"
#include "machdep/machdep_linux.h"

namespace ZemCam {

namespace Lib {

std::atomic<int> g_resetDoneLimitMs{60000};
// Cameras of the field take up to about twenty seconds to boot new firmware and bring their
// link up again; half a minute covers them with room to spare.
std::atomic<int> g_reopenLimitMs{30000};

void ApplyWithGenApi(GenApi::IFirmwareUpdatableDevice& device,
                     const GenApi::CFirmwareUpdateInfo& record,
                     GenApi::IFirmwareUpdateProgressObserver& observer) {
    GenApi::CFirmwareUpdater updater;
    updater.ApplyUpdate(&device, record, &observer, nullptr);
}

} // namespace Lib

namespace {

// Reopening after a reset: at least this many tries, the first pause between two tries, and
// the longest one (pauses double up to it, so a slow camera is not asked hundreds of times).
constexpr int kReopenAttempts = 3;
constexpr int kReopenPauseMs = 100;
constexpr int kReopenPauseMaxMs = 1000;
// Pause between two looks at whether the reset command is done.
constexpr int kResetPollMs = 10;

const char* StepTypeStr(GenApi::EFirmwareUpdateProgressStepType step) {
    switch (step) {
    case GenApi::ProgressStepType_CheckPreconditions:
        return "CheckPreconditions";
    case GenApi::ProgressStepType_AcquireUpdateData:
        return "AcquireUpdateData";
    case GenApi::ProgressStepType_FeatureWrite:
        return "FeatureWrite";
    case GenApi::ProgressStepType_FeatureExecute:
        return "FeatureExecute";
    case GenApi::ProgressStepType_FeatureAssert:
        return "FeatureAssert";
    case GenApi::ProgressStepType_FileUpload:
        return "FileUpload";
    case GenApi::ProgressStepType_DeviceReset:
        return "DeviceReset";
    default:
        return "Invalid";
    }
}

// Durations come as unsigned 32-bit numbers; reports carry an int.
int ReportValue(std::uint32_t ms) {
    return ms > static_cast<std::uint32_t>(INT_MAX) ? INT_MAX : static_cast<int>(ms);
}

class UpdateContext : public GenApi::IFirmwareUpdatableDevice,
                      public GenApi::IFirmwareUpdateProgressObserver {
public:
    UpdateContext(FWUpdater* updater, Interface* interface, int deviceIndex,
                  FWUpdateCallback callback, void* userData,
                  const GenApi::SFirmwareUpdatePackageHash* shownPackage)
        : m_updater(updater), m_interface(interface), m_interfaceIndex(interface->GetIndex()),
          m_deviceIndex(deviceIndex), m_callback(callback), m_userData(userData),
          m_shownPackage(shownPackage) {}
    ~UpdateContext() override { closeDevice(); }
    UpdateContext(const UpdateContext&) = delete;
    UpdateContext& operator=(const UpdateContext&) = delete;

    Result Exec(const Lib::ApplyFunction& apply);

    // The device side, called by GenApi.
    void PrepareForFirmwareUpdate() override;
    GenApi::INodeMap* GetNodeMapOfDeviceToUpdate() override;
    GenApi::INodeMap* DeviceResetWhileUpdatingFirmware(std::uint32_t resetDuration,
                                                       std::uint32_t waitAfterReset) override;
    void CleanupAfterFirmwareUpdate() override {}
    GenICam_3_2::gcstring GetDisplayName() override;

    // The progress observer, called by GenApi.
    void OnFirmwareUpdateBegin(const GenApi::CFirmwareUpdateInfo& record,
                               std::uint32_t total) override;
    void OnFirmwareUpdateProgressStepBegin(GenApi::EFirmwareUpdateProgressStepType step,
                                           std::uint32_t duration,
                                           const char* description) override;
    void OnFirmwareUpdateProgressStepPartialProgress(GenApi::EFirmwareUpdateProgressStepType step,
                                                     double percent) override;
    void OnFirmwareUpdateProgressStepEnd(GenApi::EFirmwareUpdateProgressStepType step,
                                         std::uint32_t n) override;
    void OnFirmwareUpdateEnd() override;
    void OnFirmwareUpdateError(const GenICam_3_2::GenericException& e) override;

private:
    // The record of the updater's file and index as the file holds it now.
    bool SelectRecord(GenApi::CFirmwareUpdateInfo* record) const;
    // Takes the update guard of the device into *guard; false, with the failure recorded,
    // when another process holds it or it cannot be taken.
    bool takeGuard(std::unique_ptr<Lib::UpdateGuard>* guard);
    // Opens device `index` of `interface` and holds its lock until closeDevice.
    Result openDevice(Interface* interface, int index);
    void closeDevice();
    // Resets the device through its "DeviceReset" command; the command's outcome.
    Result ResetDevice();
    // Records a failure, replacing any recorded before, and raises it to GenApi.
    [[noreturn]] void Fail(Result result, const std::string& text);
    // Reports through the callback, if there is one, with the text `compose` writes. A text
    // that cannot be composed skips the report.
    template <typename Compose>
    void Report(FWUpdateCallbackType type, Compose&& compose, int value);

    FWUpdater* m_updater;
    Interface* m_interface;
    std::int32_t m_interfaceIndex;
    std::int32_t m_deviceIndex;
    FWUpdateCallback m_callback;
    void* m_userData;
    const GenApi::SFirmwareUpdatePackageHash* m_shownPackage;
    std::unique_ptr<Device> m_device;
    Result m_status = OK;
    std::string m_errorText;
    // Why the device cannot be reset at all, when its description is the cause.
    std::string m_resetProblem;
    std::int32_t m_lastPercent = 0;
};

// A log statement about the updated device: "Device #<interface>:<index>" and the message.
#define ZEM_UPDATE_LOG(level, message)                                                             \
    ZEM_LOG(level, "Device #" << m_interfaceIndex << ":" << m_deviceIndex << message)

template <typename Compose>
void UpdateContext::Report(FWUpdateCallbackType type, Compose&& compose, int value) {
    if (m_callback == nullptr) {
        return;
    }
    std::string text;
    try {
        std::ostringstream os;
        os.exceptions(std::ios_base::badbit | std::ios_base::failbit);
        compose(os);
        text = os.str();
    } catch (const std::ios_base::failure& e) {
        ZEM_LOG(Critical, e.what());
        return;
    }
    m_callback(type, text.c_str(), value, m_userData);
}

bool UpdateContext::takeGuard(std::unique_ptr<Lib::UpdateGuard>* guard) {
    Result result = OK;
    *guard = std::make_unique<Lib::UpdateGuard>(m_interface, m_deviceIndex, &result);
    if (result == OK) {
        return true;
    }
    ZEM_UPDATE_LOG(Error, " FWUpdate -- device open fail");
    m_status = result;
    m_errorText = std::string("Failed to open device -- ") + ToString(result);
    return false;
}

Result UpdateContext::Exec(const Lib::ApplyFunction& apply) {
    m_status = OK;
    // Held until the device is closed after its update, reset and reopening included.
    std::unique_ptr<Lib::UpdateGuard> guard;
    GenApi::CFirmwareUpdateInfo record;
    if (!SelectRecord(&record)) {
        ZEM_LOG(Error, "FWUpdater exec fail -- GUF file changed?");
        m_status = InvalidFile;
        m_errorText = "Failed to load update file";
    } else if (m_shownPackage != nullptr && record.GetPackageHash() != *m_shownPackage) {
        // The file was replaced after its record was read and shown: what was confirmed is
        // not what would be applied.
        ZEM_LOG(Error, "FWUpdater exec fail -- GUF file changed since its record was read");
        m_status = InvalidFile;
        m_errorText = "The update file changed after it was read; the device was not updated";
    } else if (!takeGuard(&guard)) {
        // Another process updates this camera: refused like a device in use, untouched.
    } else {
        try {
            apply(*this, record, *this);
        } catch (...) {
            // GenApi has told its error notice already; a failure recorded before stands.
            if (m_status == OK) {
                m_status = IOError;
            }
        }
    }
    try {
        if (m_status == OK) {
            Report(
                Success, [](std::ostream& os) { os << "Update OK"; }, 0);
        } else {
            Report(
                Failure, [this](std::ostream& os) { os << m_errorText; }, 0);
        }
    } catch (...) {
        // The caller's callback cannot change the outcome, nor keep the device open.
    }
    closeDevice();
    return m_status;
}

bool UpdateContext::SelectRecord(GenApi::CFirmwareUpdateInfo* record) const {
    const int index = m_updater->GetIndex();
    if (index < 0) {
        return false;
    }
    try {
        GenApi::CFirmwareUpdateDefaultInfoCollector collector;
        Lib::ReadUpdateRecords(m_updater->GetFilename(), collector);
        const std::vector<GenApi::CFirmwareUpdateInfo> valid =
            Lib::ValidRecords(collector.GetInfos());
        if (static_cast<std::size_t>(index) < valid.size()) {
            *record = valid[static_cast<std::size_t>(index)];
            return true;
        }
    } catch (...) {
        // A file that no longer reads is a changed file.
    }
    return false;
}

Result UpdateContext::openDevice(Interface* interface, int index) {
    closeDevice();
    Result result = OK;
    auto device = std::make_unique<Device>(interface, index, &result);
    if (result != OK) {
        return result;
    }
    device->GetImpl()->Mutex().lock(__FILE__, __LINE__);
    m_device = std::move(device);
    return OK;
}

void UpdateContext::closeDevice() {
    if (m_device) {
        m_device->GetImpl()->Mutex().unlock();
        m_device.reset();
    }
}

void UpdateContext::Fail(Result result, const std::string& text) {
    m_status = result;
    m_errorText = text;
    throw GenICam_3_2::GenericException("", __FILE__, __LINE__, "");
}

void UpdateContext::PrepareForFirmwareUpdate() {
    const Result result = openDevice(m_interface, m_deviceIndex);
    if (result == OK) {
        ZEM_UPDATE_LOG(Debug, " FWUpdate -- device open OK");
        return;
    }
    ZEM_UPDATE_LOG(Error, " FWUpdate -- device open fail");
    Fail(result, std::string("Failed to open device -- ") + ToString(result));
}

GenApi::INodeMap* UpdateContext::GetNodeMapOfDeviceToUpdate() {
    return m_device ? m_device->GetImpl()->GetNodeMap() : nullptr;
}

GenICam_3_2::gcstring UpdateContext::GetDisplayName() {
    return GenICam_3_2::gcstring(m_interface->GetDeviceDisplayName(m_deviceIndex));
}

Result UpdateContext::ResetDevice() {
    if (!m_device) {
        return NotOpened;
    }
    Feature* reset = m_device->GetFeature(m_device->GetFeatureIndex("DeviceReset"));
    // Say what is wrong with the camera's description rather than pass on what executing a
    // placeholder or a value feature happens to return.
    if (!reset->IsValid()) {
        m_resetProblem = "the camera has no DeviceReset command";
        return NotImplemented;
    }
    if (reset->GetType() != NodeType::Command) {
        m_resetProblem = "the camera's DeviceReset is not a command";
        return NotImplemented;
    }
    Result result = reset->Execute();
    if (result != OK) {
        return result;
    }
    ZEM_UPDATE_LOG(Debug, " FWUpdate -- device reset OK");
    // A command that stays readable and never reports done would hold the update (and the
    // device's lock) forever; after the limit the reset counts as failed.
    const std::uint32_t start = Lib::GetMS();
    const auto limit = static_cast<std::uint32_t>(std::max(0, Lib::g_resetDoneLimitMs.load()));
    while (!reset->IsExecuteDone(&result)) {
        if (Lib::GetMS() - start >= limit) {
            return Timeout;
        }
        Lib::WaitMS(kResetPollMs);
    }
    return result;
}

GenApi::INodeMap* UpdateContext::DeviceResetWhileUpdatingFirmware(std::uint32_t resetDuration,
                                                                  std::uint32_t waitAfterReset) {
    Report(
        Progress, [](std::ostream& os) { os << "Resetting device"; }, ReportValue(resetDuration));
    const Result reset = ResetDevice();
    if (reset != OK) {
        ZEM_UPDATE_LOG(Error, " FWUpdate -- reset fail result=" << ToString(reset) << " "
                                                                << m_resetProblem);
        Fail(reset, m_resetProblem.empty() ? std::string("Failed to reset device")
                                           : "Failed to reset device -- " + m_resetProblem);
    }

    Report(
        Progress, [](std::ostream& os) { os << "Waiting after device reset"; },
        ReportValue(waitAfterReset));
    Lib::WaitMS(ReportValue(waitAfterReset));
    closeDevice();

    Report(
        Progress, [](std::ostream& os) { os << "Searching device"; }, 0);
    Result opened = OK;
    const std::uint32_t start = Lib::GetMS();
    const auto limit = static_cast<std::uint32_t>(std::max(0, Lib::g_reopenLimitMs.load()));
    int pause = kReopenPauseMs;
    for (int attempt = 1;; ++attempt) {
        opened = openDevice(m_interface, m_deviceIndex);
        if (opened == OK) {
            if (attempt > 1) {
                ZEM_UPDATE_LOG(Info, " FWUpdate -- device reopened at attempt " << attempt);
            }
            return m_device->GetImpl()->GetNodeMap();
        }
        const std::uint32_t elapsed = Lib::GetMS() - start;
        if (attempt >= kReopenAttempts && elapsed >= limit) {
            break;
        }
        Lib::WaitMS(pause);
        pause = std::min(2 * pause, kReopenPauseMaxMs);
    }
    ZEM_UPDATE_LOG(Debug, " FWUpdate -- open device fail error=" << ToString(opened));
    Fail(opened, std::string("Failed to open device after reset -- ") + ToString(opened));
}

void UpdateContext::OnFirmwareUpdateBegin(const GenApi::CFirmwareUpdateInfo&, std::uint32_t total) {
    ZEM_UPDATE_LOG(Info, " FWUpdate begin");
    Report(
        Begin, [](std::ostream& os) { os << "Update started"; }, ReportValue(total));
}

void UpdateContext::OnFirmwareUpdateProgressStepBegin(GenApi::EFirmwareUpdateProgressStepType step,
                                                      std::uint32_t duration,
                                                      const char* description) {
    const char* name = StepTypeStr(step);
    ZEM_UPDATE_LOG(Info, " FWUpdate step " << name << " begin duration=" << duration);
    const char* text = (description != nullptr && *description != '\0') ? description : name;
    Report(
        Progress, [text](std::ostream& os) { os << text; }, ReportValue(duration));
    m_lastPercent = 0;
}

void UpdateContext::OnFirmwareUpdateProgressStepPartialProgress(
    GenApi::EFirmwareUpdateProgressStepType step, double percent) {
    const char* name = StepTypeStr(step);
    ZEM_UPDATE_LOG(Debug, " FWUpdate partial " << name << " " << percent << "%");
    // Not a number tells nothing; a value below INT_MIN is below every value reported.
    if (std::isnan(percent) || percent < static_cast<double>(INT_MIN)) {
        return;
    }
    const int p = percent > 100.0 ? 100 : static_cast<int>(percent);
    if (m_lastPercent > p) {
        return;
    }
    Report(
        PartialProgress, [name](std::ostream& os) { os << name; }, p);
    m_lastPercent = p;
}

void UpdateContext::OnFirmwareUpdateProgressStepEnd(GenApi::EFirmwareUpdateProgressStepType step,
                                                    std::uint32_t) {
    ZEM_UPDATE_LOG(Info, " FWUpdate step " << StepTypeStr(step) << " done");
}

void UpdateContext::OnFirmwareUpdateEnd() {
    ZEM_UPDATE_LOG(Info, " FWUpdate done");
}

void UpdateContext::OnFirmwareUpdateError(const GenICam_3_2::GenericException& e) {
    const char* description = e.GetDescription();
    const bool described = description != nullptr && *description != '\0';
    // A failure recorded before (a device that cannot be opened, reset or found again)
    // stands. Its notice carries no text of its own: the log gets the caller's reason.
    if (m_status == OK) {
        m_status = IOError;
        m_errorText = described ? description : "Failed to update with unknwon error";
    }
    ZEM_UPDATE_LOG(Error, " FWUpdate error reason=" << (described ? description : m_errorText));
}

#undef ZEM_UPDATE_LOG

} // namespace

namespace Lib {

Result RunUpdate(FWUpdater* updater, Interface* interface, int deviceIndex,
                 FWUpdateCallback callback, void* userData, const ApplyFunction& apply,
                 const GenApi::SFirmwareUpdatePackageHash* shownPackage) {
    try {
        UpdateContext context(updater, interface, deviceIndex, callback, userData, shownPackage);
        return context.Exec(apply);
    } catch (...) {
        // Only running out of memory gets here; the context has closed its device.
        return UnknownError;
    }
}

} // namespace Lib
} // namespace ZemCam
