// zemguf show: each update of a file with its information, conditions, steps and payloads.
#include "Commands.h"

#include "FirmwareUpdate/FirmwareUpdateSignature.h"
#include "FirmwareUpdate/FirmwareUpdater.h"
#include "read/GufContainer.h"

#include <iostream>
#include <memory>
#include <sstream>

namespace zemguf {

namespace {

using GenApi::SFirmwareUpdateStep;

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

// "no signature", "signed by '<subject>'", or what is wrong with the signature.
std::string SignatureSummary(const std::string& file) {
    // Any status other than unsigned or intact is reported with the check's reason text.
    GenApi::SGufSignatureCheck check = GenApi::InspectGufSignature(file.c_str());
    switch (check.status) {
    case GenApi::GufSignature_Unsigned:
        return "no signature";
    case GenApi::GufSignature_Intact:
        return "signed by '" + check.signerSubject + "'";
    default:
        return "signature present, but " + check.reason;
    }
}

// Builds one line of type-specific detail; step types not listed here give an empty string.
std::string StepDetails(const SFirmwareUpdateStep& step, const GenApi::Guf::GufContainer& package) {
    std::ostringstream out;
    switch (step.type) {
    case GenApi::ProgressStepType_FeatureWrite:
        out << Quoted(step.featureName) << " := " << Quoted(step.value);
        break;
    case GenApi::ProgressStepType_FeatureExecute:
        out << "execute " << Quoted(step.featureName);
        // Optional fields are printed only when present.
        if (step.maximumExecutionTimeoutMs) {
            out << ", timeout " << *step.maximumExecutionTimeoutMs << " ms";
        }
        break;
    case GenApi::ProgressStepType_FeatureAssert:
        out << Quoted(step.featureName) << " ~ " << Quoted(step.assertPattern);
        if (step.message) {
            out << ", else " << Quoted(*step.message);
        }
        break;
    case GenApi::ProgressStepType_FileUpload: {
        out << Quoted(step.fileName) << " -> device file " << Quoted(step.deviceFileName);
        // Looks the upload file up in the package, so a step naming a missing payload is flagged
        // in the output instead of failing.
        auto payload = package.FindPayload(step.fileName);
        if (payload) {
            out << " (" << payload->size << " bytes)";
        } else {
            out << " (missing from the package)";
        }
        break;
    }
    case GenApi::ProgressStepType_DeviceReset:
        out << "reset";
        if (step.deviceDiscoveryDelayMs) {
            out << ", discovery delay " << *step.deviceDiscoveryDelayMs << " ms";
        }
        break;
    default:
        break;
    }
    return out.str();
}

// Prints each update as it is read from the file; it holds a reference to package, which must
// outlive the printer, as it does in Show.
class Printer : public GenApi::IFirmwareUpdateInfoCollector {
public:
    Printer(const GenApi::Guf::GufContainer& package, const char* language)
        : m_package(package), m_language(language) {}

    // The whole block for one update is built in a string stream and written to standard output in
    // one go, then flushed.
    bool OnUpdateRead(const GenApi::CFirmwareUpdateInfo& info) override {
        std::ostringstream out;
        out << "Update " << info.GetPositionInFile() << " (procedure "
            << Quoted(info.GetProcedureId().c_str()) << ")\n";
        out << "  Information:\n";
        for (std::size_t i = 0; i < info.GetCountOfInfos(); ++i) {
            GenICam::gcstring key = info.GetInfoKey(i);
            out << "    " << key << " = " << info.GetInfo(i);
            // A language code is printed only for information entries that have one.
            GenICam::gcstring language = info.GetInfoLanguageCode(key);
            if (!language.empty()) {
                out << " (" << language << ")";
            }
            out << "\n";
        }
        out << "  Conditions:\n";
        for (const auto& condition : info.GetConditions()) {
            out << "    " << Quoted(condition.feature) << " ~ " << Quoted(condition.pattern)
                << "\n";
        }
        out << "  Steps:\n";
        // The estimate starts at 20 and adds each step's expected duration, an absent one counting
        // 0; steps of 100 and 250 ms give 370 ms.
        std::uint64_t total = 20;
        std::size_t number = 1;
        for (const SFirmwareUpdateStep& step : info.GetProcedureSteps()) {
            // ChooseLanguage gives an index; one outside the list, as with no descriptions at all,
            // yields an empty description.
            std::size_t chosen = GenApi::ChooseLanguage(step.descriptions, m_language);
            std::string description =
                chosen < step.descriptions.size() ? step.descriptions[chosen].text : "";
            std::uint32_t duration = step.expectedDurationMs.value_or(0);
            total += duration;
            out << "    " << number++ << ". " << GenApi::GetStepTypeName(step.type) << " "
                << Quoted(description) << ", " << duration
                << " ms: " << StepDetails(step, m_package) << "\n";
        }
        out << "  Estimated duration: " << total << " ms\n";
        std::cout << out.str() << std::flush;
        return true;
    }

private:
    const GenApi::Guf::GufContainer& m_package;
    const char* m_language;
};

} // namespace

int Show(const std::vector<std::string>& args) {
    std::string file;
    std::optional<std::string> language;
    // Accepts one file and an optional --lang CODE in any order; a second file, any other dash
    // argument, or --lang with nothing after it gives the usage error.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--lang" && i + 1 < args.size()) {
            language = args[++i];
        } else if (file.empty() && args[i].rfind("-", 0) != 0) {
            file = args[i];
        } else {
            PrintError("show takes [--lang CODE] FILE.guf");
            return 1;
        }
    }
    if (file.empty()) {
        PrintError("show needs a file");
        return 1;
    }
    try {
        // Opens the container first for the package size; the signature is checked separately by
        // path, then the updater reads the updates and hands each to the printer.
        GenApi::Guf::GufContainer package(file);
        std::cout << file << ": package.zip " << package.PackageSize() << " bytes, "
                  << SignatureSummary(file) << "\n";
        // Without --lang, both the printer and the reader get a null language.
        Printer printer(package, language ? language->c_str() : nullptr);
        GenApi::CFirmwareUpdater updater;
        updater.ReadFirmwareUpdateInfos(file.c_str(), printer,
                                        language ? language->c_str() : nullptr);
    } catch (const GenICam::GenericException& e) {
        PrintError(file + ": " + e.GetDescription());
        return 1;
    }
    return 0;
}

} // namespace zemguf
