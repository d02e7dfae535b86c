/*
 * Forwards an update's progress to an optional observer, and thins transfer progress down to
 * changes of whole percent. PartialProgress turns bytes done into a percent of its total and
 * passes it to StepPartial for its one step. The observer's own failures in step and error notices
 * are logged at debug level and dropped.
 */
#include "apply/ProgressNotices.h"

#include "ModuleLog.h"

namespace GenApi_3_2::Guf {

void ProgressNotices::Begin(const CFirmwareUpdateInfo& info, std::uint32_t totalMs) {
    if (m_observer) {
        m_observer->OnFirmwareUpdateBegin(info, totalMs);
    }
}

void ProgressNotices::StepBegin(EFirmwareUpdateProgressStepType step, std::uint32_t ms,
                                const std::string& description) {
    // Steps are logged even when there is no observer.
    FWU_LOG_INFO("Step %s begins: %s", GetStepTypeName(step), description.c_str());
    if (!m_observer) {
        return;
    }
    try {
        m_observer->OnFirmwareUpdateProgressStepBegin(step, ms, description.c_str());
    } catch (...) {
        FWU_LOG_DEBUG("The progress observer failed at the begin of a step; ignored");
    }
}

void ProgressNotices::StepPartial(EFirmwareUpdateProgressStepType step, double percent) {
    if (!m_observer) {
        return;
    }
    try {
        m_observer->OnFirmwareUpdateProgressStepPartialProgress(step, percent);
    } catch (...) {
        FWU_LOG_DEBUG("The progress observer failed at a progress report; ignored");
    }
}

void ProgressNotices::StepEnd(EFirmwareUpdateProgressStepType step, std::uint32_t ms) {
    if (!m_observer) {
        return;
    }
    try {
        m_observer->OnFirmwareUpdateProgressStepEnd(step, ms);
    } catch (...) {
        FWU_LOG_DEBUG("The progress observer failed at the end of a step; ignored");
    }
}

void ProgressNotices::End() {
    if (m_observer) {
        m_observer->OnFirmwareUpdateEnd();
    }
}

void ProgressNotices::Error(const GenICam_3_2::GenericException& error) {
    if (!m_observer) {
        return;
    }
    try {
        m_observer->OnFirmwareUpdateError(error);
    } catch (...) {
        FWU_LOG_DEBUG("The progress observer failed at the error notice; ignored");
    }
}

void PartialProgress::Done(std::uint64_t done) {
    // A total of zero, or done at or past the total, reports 100. For example, total 2000 and done
    // 500 gives 25.0.
    const double percent =
        m_total == 0 || done >= m_total ? 100.0 : 100.0 * static_cast<double>(done) / m_total;
    const int whole = static_cast<int>(percent);
    // m_lastWhole starts at -1, so the first call always reports. With total 1000, done 5 (0.5%)
    // reports, done 9 (0.9%) is skipped, and done 10 (1.0%) reports. Once 100 has been reported,
    // no later call reports again.
    if (whole > m_lastWhole) {
        m_lastWhole = whole;
        m_notices.StepPartial(m_step, percent);
    }
}

} // namespace GenApi_3_2::Guf
