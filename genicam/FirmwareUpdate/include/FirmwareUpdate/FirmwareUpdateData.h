// Plain data of one update as read from an update file: its conditions and the steps of its
// procedure. The reader fills them; applying an update only reads them.
#pragma once

#include "FirmwareUpdate/FirmwareUpdateExport.h"
#include "FirmwareUpdate/FirmwareUpdateProgressStepType.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace GenApi_3_2 {

// A text and the language code it was given in; "" when it carries none.
struct FWUPDATE_API SLocalizedText {
    std::string text;
    std::string language;

    friend bool operator==(const SLocalizedText& a, const SLocalizedText& b) {
        return a.text == b.text && a.language == b.language;
    }
};

// The text to show for a preferred language: the first text in that language, else the first
// in "en", else the first without a language, else the first of all. A null preference skips
// the first choice; "" prefers the texts without a language. Returns the index into `texts`,
// or texts.size() when the list is empty.
FWUPDATE_API std::size_t ChooseLanguage(const std::vector<SLocalizedText>& texts,
                                        const char* preferredLanguage);

// A feature of the device whose string form must contain a match of the pattern.
struct FWUPDATE_API SFirmwareUpdateCondition {
    std::string feature;
    std::string pattern;

    friend bool operator==(const SFirmwareUpdateCondition& a, const SFirmwareUpdateCondition& b) {
        return a.feature == b.feature && a.pattern == b.pattern;
    }
};

// One step of an update procedure. Which fields mean something depends on the type; all texts
// are kept exactly as written in the file.
struct FWUPDATE_API SFirmwareUpdateStep {
    EFirmwareUpdateProgressStepType type = ProgressStepType_Invalid;
    std::vector<SLocalizedText> descriptions; // at least one
    std::optional<std::uint32_t> expectedDurationMs;

    std::string featureName;                                // FeatureWrite, -Execute, -Assert
    std::string value;                                      // FeatureWrite
    std::optional<std::uint32_t> maximumExecutionTimeoutMs; // FeatureExecute
    std::string assertPattern;                              // FeatureAssert
    std::optional<std::string> message;                     // FeatureAssert
    std::string deviceFileName;                             // FileUpload: FileSelector entry
    std::string fileName;                                   // FileUpload: path in package.zip
    std::optional<std::uint32_t> deviceDiscoveryDelayMs;    // DeviceReset
};

using SFirmwareUpdateProcedure = std::vector<SFirmwareUpdateStep>;

// SHA-256 of the update file's package.zip, taken when the update was read.
using SFirmwareUpdatePackageHash = std::array<std::uint8_t, 32>;

// Name of a step type as shown to users: "FeatureWrite", ...; "Invalid" for other values.
FWUPDATE_API const char* GetStepTypeName(EFirmwareUpdateProgressStepType type);

} // namespace GenApi_3_2
