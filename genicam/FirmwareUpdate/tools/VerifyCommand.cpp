// zemguf verify: the full check of update files, plus warnings about patterns that cannot
// match anything because they do not compile and about waits beyond what an update waits.
#include "Commands.h"

#include "FirmwareUpdate/FirmwareUpdateSignature.h"
#include "FirmwareUpdate/FirmwareUpdater.h"
#include "Regex.h"
#include "apply/WaitLimits.h"

#include <iostream>
#include <optional>
#include <set>

namespace zemguf {

namespace {

// Handed to ReadFirmwareUpdateInfos, which calls OnUpdateRead for each update of one file. Every
// finding goes to stderr as a warning; none makes the file fail. One checker is made per file, so
// count and m_waitsChecked start fresh for each file.
class PatternChecker : public GenApi::IFirmwareUpdateInfoCollector {
public:
    explicit PatternChecker(const std::string& file) : m_file(file) {}

    // Builds the location prefix from the update's position in the file. It then test-compiles
    // each condition pattern, the VersionExtractionPattern and the pattern of each FeatureAssert
    // step.
    bool OnUpdateRead(const GenApi::CFirmwareUpdateInfo& info) override {
        ++count;
        std::string where = "update " + std::to_string(info.GetPositionInFile());
        for (const auto& condition : info.GetConditions()) {
            Check(condition.pattern, where + ", condition on '" + condition.feature + "'");
        }
        // GetInfo falls back to "" here, so an update without the entry is skipped instead of
        // warned about as an empty pattern.
        GenICam::gcstring extraction = info.GetInfo("VersionExtractionPattern", "");
        if (!extraction.empty()) {
            Check(extraction.str(), where + ", VersionExtractionPattern");
        }
        for (const auto& step : info.GetProcedureSteps()) {
            if (step.type == GenApi::ProgressStepType_FeatureAssert) {
                Check(step.assertPattern, where + ", FeatureAssert on '" + step.featureName + "'");
            }
        }
        // A procedure shared by many updates is warned about once.
        if (m_waitsChecked.insert(info.GetProcedureId().str()).second) {
            // insert().second is false for a procedure id already seen, so its waits are not
            // reported again.
            CheckWaits(info);
        }
        // Returns true for every update; warnings never change the result.
        return true;
    }

    // The number of updates read, printed in the OK line.
    std::size_t count = 0;

private:
    // Only tests whether the pattern compiles and puts the compiler's error text into the warning.
    void Check(const std::string& pattern, const std::string& where) {
        std::string error;
        if (!GenApi::Guf::Regex::Compile(pattern, &error)) {
            std::cerr << "zemguf: " << m_file << ": warning: " << where << ": pattern '" << pattern
                      << "' does not compile (" << error << "), so it never matches\n";
        }
    }

    // Steps are numbered from 1 in procedure order. Only FeatureExecute steps (one wait) and
    // DeviceReset steps (two waits) carry checked waits.
    void CheckWaits(const GenApi::CFirmwareUpdateInfo& info) {
        using GenApi::Guf::WaitKind;
        std::size_t number = 0;
        for (const auto& step : info.GetProcedureSteps()) {
            ++number;
            const std::string where = "procedure '" + info.GetProcedureId().str() + "', step " +
                                      std::to_string(number) + " (" +
                                      GenApi::GetStepTypeName(step.type) + ")";
            if (step.type == GenApi::ProgressStepType_FeatureExecute) {
                Wait(WaitKind::CommandTimeout, step.maximumExecutionTimeoutMs, where);
            } else if (step.type == GenApi::ProgressStepType_DeviceReset) {
                Wait(WaitKind::ResetDuration, step.expectedDurationMs, where);
                Wait(WaitKind::DiscoveryDelay, step.deviceDiscoveryDelayMs, where);
            }
        }
    }

    // An absent value never warns, and a value equal to the limit passes. With maxMs 60000, 60000
    // is silent and 60001 warns.
    void Wait(GenApi::Guf::WaitKind kind, const std::optional<std::uint32_t>& ms,
              const std::string& where) {
        const GenApi::Guf::WaitLimit& limit = GenApi::Guf::LimitOf(kind);
        if (ms && *ms > limit.maxMs) {
            std::cerr << "zemguf: " << m_file << ": warning: " << where << ": " << limit.element
                      << " " << *ms << " is beyond the longest wait of " << limit.maxMs
                      << " ms; an update waits at most that long\n";
        }
    }

    std::string m_file;
    // Procedure ids whose waits were already checked in this file.
    std::set<std::string> m_waitsChecked;
};

} // namespace

// Each --trust consumes the next argument, and every other argument is a file. All trust sources
// apply to all files, wherever --trust appears among them.
int Verify(const std::vector<std::string>& args) {
    std::vector<std::string> trust;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--trust") {
            // A trailing --trust with nothing after it fails before any file is read.
            if (i + 1 >= args.size()) {
                PrintError("--trust needs a PEM bundle or a directory of them");
                return 1;
            }
            trust.push_back(args[++i]);
        } else {
            files.push_back(args[i]);
        }
    }
    if (files.empty()) {
        PrintError("verify needs at least one file");
        return 1;
    }
    // Stays 0 only if every file passes; a failing file does not stop the remaining ones.
    int status = 0;
    for (const std::string& file : files) {
        try {
            GenApi::CFirmwareUpdater updater;
            // A GenICam exception from this call or the following ones lands in the catch below
            // and marks only this file failed.
            updater.VerifyGufFile(file.c_str());
            PatternChecker checker(file);
            updater.ReadFirmwareUpdateInfos(file.c_str(), checker, nullptr);
            std::string signer;
            // The signer is checked and named only when trust sources were given.
            if (!trust.empty()) {
                GenApi::SGufSignatureCheck check = GenApi::VerifyGufSignature(file.c_str(), trust);
                // Any status other than Trusted prints the reason and skips this file's OK line.
                if (check.status != GenApi::GufSignature_Trusted) {
                    PrintError(file + ": " + check.reason);
                    status = 1;
                    continue;
                }
                signer = ", signed by '" + check.signerSubject + "'";
            }
            std::cout << file << ": OK, " << checker.count << " update(s)" << signer << "\n";
        } catch (const GenICam::GenericException& e) {
            PrintError(file + ": " + e.GetExceptionType() + ": " + e.GetDescription());
            status = 1;
        }
    }
    return status;
}

} // namespace zemguf
