/*
 * Picks which of several localized texts to show, and gives each step type its display name.
 * ChooseLanguage tries four searches in a fixed order, and FirstWith runs each one. Both functions
 * depend only on their arguments.
 */
#include "FirmwareUpdate/FirmwareUpdateData.h"

#include <cstring>

namespace GenApi_3_2 {

namespace {

// Returns the index of the first text whose language equals `language` exactly, with case counted.
// It returns texts.size() to mean "not found", so callers test the result with `< texts.size()`.
std::size_t FirstWith(const std::vector<SLocalizedText>& texts, const char* language) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (texts[i].language == language) {
            return i;
        }
    }
    return texts.size();
}

} // namespace

std::size_t ChooseLanguage(const std::vector<SLocalizedText>& texts,
                           const char* preferredLanguage) {
    // A null preference skips straight to "en". Example: with texts {("Hallo","de"), ("Hi","")}
    // and preference "fr", there is no "fr" and no "en", so the unmarked text at index 1 is
    // chosen.
    if (preferredLanguage) {
        std::size_t preferred = FirstWith(texts, preferredLanguage);
        if (preferred < texts.size()) {
            return preferred;
        }
    }
    std::size_t english = FirstWith(texts, "en");
    if (english < texts.size()) {
        return english;
    }
    std::size_t unmarked = FirstWith(texts, "");
    if (unmarked < texts.size()) {
        return unmarked;
    }
    // No language matched, so the first text is used; for an empty list this returns 0, which
    // equals texts.size().
    return 0 < texts.size() ? 0 : texts.size();
}

const char* GetStepTypeName(EFirmwareUpdateProgressStepType type) {
    switch (type) {
    case ProgressStepType_CheckPreconditions:
        return "CheckPreconditions";
    case ProgressStepType_AcquireUpdateData:
        return "AcquireUpdateData";
    case ProgressStepType_FeatureWrite:
        return "FeatureWrite";
    case ProgressStepType_FeatureExecute:
        return "FeatureExecute";
    case ProgressStepType_FeatureAssert:
        return "FeatureAssert";
    case ProgressStepType_FileUpload:
        return "FileUpload";
    case ProgressStepType_DeviceReset:
        return "DeviceReset";
    // This covers ProgressStepType_Invalid and any value cast from outside the enum.
    default:
        return "Invalid";
    }
}

} // namespace GenApi_3_2
