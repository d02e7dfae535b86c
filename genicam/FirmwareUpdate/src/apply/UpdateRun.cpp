/*
 * Carries out one update on a device. Run prepares the device, announces the total, checks the
 * record's conditions, and reads every payload through once to learn its size. It then runs each
 * step in order, re-reading a payload when its upload step comes. Execute wraps Run so that, on
 * success or failure, the device is cleaned up and the observer hears of at most one error. The
 * node map is fetched after Begin and is replaced by the one a device reset returns.
 */
#include "apply/UpdateRun.h"

#include "FirmwareUpdateInfoData.h"
#include "GCBase/Exception.h"
#include "ModuleLog.h"
#include "OutOfMemory.h"
#include "apply/Conditions.h"
#include "apply/FeatureSteps.h"
#include "apply/FileUpload.h"
#include "apply/WaitLimits.h"
#include "read/GufContainer.h"

#include <limits>
#include <new>
#include <utility>

namespace GenApi_3_2::Guf {

namespace {

// The two checking phases are announced with this duration each.
constexpr std::uint32_t kPhaseMs = 10;

} // namespace

std::uint32_t EstimatedTotalMs(const SFirmwareUpdateProcedure& steps) {
    // The sum is kept in 64 bits, so many large durations cannot wrap. For example, steps of 5000
    // ms and of no duration give 20 + 5000 = 5020.
    std::uint64_t total = 2 * kPhaseMs;
    for (const SFirmwareUpdateStep& step : steps) {
        total += step.expectedDurationMs.value_or(0);
    }
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(total, std::numeric_limits<std::uint32_t>::max()));
}

UpdateRun::UpdateRun(IFirmwareUpdatableDevice& device, const CFirmwareUpdateInfo& info,
                     IFirmwareUpdateProgressObserver* observer, const char* preferredLanguage,
                     std::string cameraName, const GufContainer& package)
    : m_device(device), m_info(info), m_language(preferredLanguage),
      m_cameraName(std::move(cameraName)), m_package(package), m_notices(observer) {}

void UpdateRun::Execute() {
    try {
        // The inner try only turns an allocation failure into the out-of-memory exception for this
        // file. The outer catch then treats it like any other failure.
        try {
            Run();
        } catch (const std::bad_alloc&) {
            ThrowOutOfMemory(m_info.GetUpdateFilename().str());
        }
    } catch (...) {
        // The error is captured before cleanup, so a failing cleanup is only logged and the
        // original exception is the one raised again.
        const std::exception_ptr error = std::current_exception();
        NotifyError(error);
        try {
            m_device.CleanupAfterFirmwareUpdate();
        } catch (...) {
            FWU_LOG_ERROR("Cleaning up camera %s after the failed update failed as well",
                          m_cameraName.c_str());
        }
        std::rethrow_exception(error);
    }
    // Cleanup after success runs outside the catch above. If it fails, that failure becomes the
    // update's error and gets the one error notice.
    try {
        m_device.CleanupAfterFirmwareUpdate();
    } catch (...) {
        NotifyError(std::current_exception());
        throw;
    }
}

void UpdateRun::Run() {
    // Preparation comes before Begin, so a device that cannot be prepared produces no begin
    // notice, only the error notice.
    m_device.PrepareForFirmwareUpdate();
    m_notices.Begin(m_info, EstimatedTotalMs(m_info.GetProcedureSteps()));
    m_nodeMap = m_device.GetNodeMapOfDeviceToUpdate();
    if (m_nodeMap == nullptr) {
        GCTHROW(RuntimeException,
                "IFirmwareUpdatableDevice::GetNodeMapOfDeviceToUpdate must not return NULL.");
    }
    CheckPreconditions();
    AcquireUpdateData();
    for (const SFirmwareUpdateStep& step : m_info.GetProcedureSteps()) {
        RunStep(step);
    }
    m_notices.End();
    FWU_LOG_INFO("Update of camera %s done", m_cameraName.c_str());
}

void UpdateRun::CheckPreconditions() {
    m_notices.StepBegin(ProgressStepType_CheckPreconditions, kPhaseMs, "");
    const ConditionCheck check =
        CheckConditions(*m_nodeMap, m_info.GetConditions(), MatchBudgetOf(m_info));
    // Only Hold lets the update go on. Every other result throws, so StepEnd for this phase is
    // reached only on success.
    switch (check.result) {
    case ConditionCheck::Hold:
        break;
    case ConditionCheck::ReadFailed:
        GCTHROW(AccessException,
                "Failed to read the conditions of the firmware update from camera %s: %s.",
                m_cameraName.c_str(), check.why.c_str());
    case ConditionCheck::BudgetSpent:
        GCTHROW(RuntimeException, "The conditions of the firmware update could not be checked: %s.",
                check.why.c_str());
    // The remaining results, a condition that does not hold among them, all report a mismatch.
    default:
        GCTHROW(InvalidArgumentException, "The firmware update does not match the device.");
    }
    m_notices.StepEnd(ProgressStepType_CheckPreconditions, kPhaseMs);
}

void UpdateRun::AcquireUpdateData() {
    // Every payload is read through (and so checked) before the first step, so a damaged
    // package never leaves the device half updated. Only its size is kept: holding the bytes
    // of every payload would let a small file claim gigabytes.
    m_notices.StepBegin(ProgressStepType_AcquireUpdateData, kPhaseMs, "");
    for (const SFirmwareUpdateStep& step : m_info.GetProcedureSteps()) {
        // Only upload steps have payloads, and a payload named by several steps is read once.
        if (step.type != ProgressStepType_FileUpload || m_payloadSizes.count(step.fileName) != 0) {
            continue;
        }
        // The sink discards the bytes. ReadPayload reads the whole payload, so a payload that
        // cannot be read fails here, before the first step runs.
        const std::uint64_t size =
            m_package.ReadPayload(step.fileName, [](const std::uint8_t*, std::size_t) {});
        m_payloadSizes[step.fileName] = size;
        FWU_LOG_DEBUG("Payload '%s': %llu bytes", step.fileName.c_str(),
                      static_cast<unsigned long long>(size));
    }
    m_notices.StepEnd(ProgressStepType_AcquireUpdateData, kPhaseMs);
}

void UpdateRun::RunStep(const SFirmwareUpdateStep& step) {
    const std::uint32_t durationMs = step.expectedDurationMs.value_or(0);
    const std::size_t chosen = ChooseLanguage(step.descriptions, m_language);
    // An index past the end, such as when the step has no descriptions, gives an empty
    // description.
    m_notices.StepBegin(step.type, durationMs,
                        chosen < step.descriptions.size() ? step.descriptions[chosen].text : "");
    switch (step.type) {
    case ProgressStepType_FeatureWrite:
        RunFeatureWrite(*m_nodeMap, step);
        break;
    case ProgressStepType_FeatureExecute:
        RunFeatureExecute(*m_nodeMap, step, m_cameraName);
        break;
    case ProgressStepType_FeatureAssert:
        RunFeatureAssert(*m_nodeMap, step, m_cameraName, MatchBudgetOf(m_info));
        break;
    case ProgressStepType_FileUpload: {
        PayloadSource payload;
        // at() finds every upload step's size, because AcquireUpdateData recorded one for each
        // file name.
        payload.size = m_payloadSizes.at(step.fileName);
        // The lambda captures the step by reference. That is sound because UploadFile, the only
        // user of the payload, returns before the step goes out of scope.
        payload.stream = [this, &step](const PayloadSource::Sink& sink) {
            m_package.ReadPayload(step.fileName, sink);
        };
        PartialProgress progress(m_notices, ProgressStepType_FileUpload, payload.size);
        UploadFile(*m_nodeMap, step.deviceFileName, payload, progress);
        break;
    }
    // The device receives the bounded waits, while the notices keep the unbounded durationMs. For
    // example, 900000 ms requested gives the device 600000 ms, but the observer is still told
    // 900000.
    case ProgressStepType_DeviceReset:
        // The device side waits for these; the observer still hears the file's own duration.
        m_nodeMap = m_device.DeviceResetWhileUpdatingFirmware(
            BoundedWait(WaitKind::ResetDuration, durationMs),
            BoundedWait(WaitKind::DiscoveryDelay, step.deviceDiscoveryDelayMs.value_or(0)));
        if (m_nodeMap == nullptr) {
            GCTHROW(RuntimeException,
                    "IFirmwareUpdatableDevice::DeviceResetWhileUpdatingFirmware must not return "
                    "NULL.");
        }
        break;
    // The parser maps elements that are not steps to ProgressStepType_Invalid, which would land
    // here.
    default:
        GCTHROW(LogicalErrorException, "Unknown step type %d in the update procedure.",
                static_cast<int>(step.type));
    }
    m_notices.StepEnd(step.type, durationMs);
}

void UpdateRun::NotifyError(const std::exception_ptr& error) {
    try {
        // The exception is rethrown only to inspect its type. Anything that is not a GenICam
        // exception is given to the observer as a generic one.
        std::rethrow_exception(error);
    } catch (const GenICam_3_2::GenericException& e) {
        FWU_LOG_ERROR("Update of camera %s failed: %s", m_cameraName.c_str(), e.GetDescription());
        m_notices.Error(e);
    } catch (...) {
        FWU_LOG_ERROR("Update of camera %s failed with an unknown exception", m_cameraName.c_str());
        m_notices.Error(GCEXCEPTION(GenericException, "Unknown exception caught."));
    }
}

} // namespace GenApi_3_2::Guf
