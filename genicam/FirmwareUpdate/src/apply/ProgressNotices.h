// The calls an update makes on its progress observer (which may be null). Step notices are
// informational: an observer that throws from them does not stop the update. Begin and End
// are part of the update: their exceptions pass through.
#pragma once

#include "FirmwareUpdate/FirmwareUpdateProgressObserver.h"

#include <cstdint>
#include <string>

namespace GenApi_3_2::Guf {

class ProgressNotices {
public:
    explicit ProgressNotices(IFirmwareUpdateProgressObserver* observer) : m_observer(observer) {}

    void Begin(const CFirmwareUpdateInfo& info, std::uint32_t totalMs);
    void StepBegin(EFirmwareUpdateProgressStepType step, std::uint32_t ms,
                   const std::string& description);
    void StepPartial(EFirmwareUpdateProgressStepType step, double percent);
    void StepEnd(EFirmwareUpdateProgressStepType step, std::uint32_t ms);
    void End();
    // Exceptions of the observer are swallowed: the update's own error is what the caller gets.
    void Error(const GenICam_3_2::GenericException& error);

private:
    IFirmwareUpdateProgressObserver* m_observer;
};

// Reports the progress of a transfer to a step at most about once per percent, and always
// the final 100.
class PartialProgress {
public:
    PartialProgress(ProgressNotices& notices, EFirmwareUpdateProgressStepType step,
                    std::uint64_t total)
        : m_notices(notices), m_step(step), m_total(total) {}

    void Done(std::uint64_t done);

private:
    ProgressNotices& m_notices;
    EFirmwareUpdateProgressStepType m_step;
    std::uint64_t m_total;
    int m_lastWhole = -1;
};

} // namespace GenApi_3_2::Guf
