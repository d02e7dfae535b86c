// Turns the procedures and updates of Control.xml into update records: checks each update's
// infos and procedure, chooses each info's language and hands the record to the collector.
#pragma once

#include "FirmwareUpdate/FirmwareUpdateInfoCollector.h"
#include "Regex.h"
#include "read/ControlXmlParser.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace GenApi_3_2::Guf {

class UpdateReader : public IControlXmlHandler {
public:
    UpdateReader(std::string gufPath, const SFirmwareUpdatePackageHash& packageHash,
                 IFirmwareUpdateInfoCollector& collector, const char* preferredLanguage);

    void OnProcedure(ParsedProcedure&& procedure) override;
    // FormatException for bad infos, an unknown or empty procedure or an unsafe payload name.
    void OnUpdate(ParsedUpdate&& update) override;

    // Procedure ids in order of first appearance, and their steps (all procedures of an id).
    const std::vector<std::string>& ProcedureIds() const { return m_procedureOrder; }
    const SFirmwareUpdateProcedure& Procedure(const std::string& id) const;
    std::size_t UpdateCount() const { return m_updateCount; }

private:
    std::string m_gufPath;
    SFirmwareUpdatePackageHash m_packageHash;
    IFirmwareUpdateInfoCollector& m_collector;
    std::optional<std::string> m_preferredLanguage;
    std::map<std::string, std::shared_ptr<SFirmwareUpdateProcedure>> m_procedures;
    std::vector<std::string> m_procedureOrder;
    std::size_t m_updateCount = 0;
    std::shared_ptr<MatchBudget> m_matchBudget = std::make_shared<MatchBudget>();
    bool m_stopped = false;
};

// Checks one update's info entries; FormatException with the reader's texts when they break a
// rule. Exposed for the file checks of the authoring tool.
void CheckInfoEntries(const std::vector<ParsedEntry>& entries, const std::string& gufPath);

// FormatException when a FileUpload of the procedure names a payload outside package.zip.
void CheckPayloadNames(const SFirmwareUpdateProcedure& steps, const std::string& procedureId);

} // namespace GenApi_3_2::Guf
