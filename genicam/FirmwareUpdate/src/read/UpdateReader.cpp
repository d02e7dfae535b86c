/*
 * Collects the procedures parsed from Control.xml by id, and for each parsed update checks its
 * info entries, its procedure and its payload names, then builds an update record and passes it to
 * the collector. A procedure must reach OnProcedure before any update that names it, because
 * OnUpdate looks it up at once and throws FormatException when it is absent or has no steps.
 * Records share the procedure's step vector and one match budget owned by the reader. Once the
 * collector answers false, later updates are still counted but are no longer checked or reported.
 */
#include "read/UpdateReader.h"

#include "FirmwareUpdateInfoData.h"
#include "read/GufContainer.h"

#include "GCBase/Exception.h"

#include <unordered_map>

namespace GenApi_3_2::Guf {

namespace {

// Version keys carry no language, and CheckInfoEntries rejects any that has one.
bool IsVersionKey(const std::string& key) {
    return key == "Version" || key == "VersionStyle" || key == "VersionExtractionPattern";
}

// One value per distinct key, in order of first appearance, chosen for the language.
std::vector<std::pair<std::string, SLocalizedText>>
ChooseInfos(const std::vector<ParsedEntry>& entries, const char* preferredLanguage) {
    // grouped keeps keys in first-seen order with all their texts, and position maps a key to its
    // slot. Example: entries Description/en, Version, Description/de give two groups: Description
    // with two texts, then Version with one.
    std::vector<std::pair<std::string, std::vector<SLocalizedText>>> grouped;
    std::unordered_map<std::string, std::size_t> position;
    for (const ParsedEntry& entry : entries) {
        // emplace leaves an existing key's slot unchanged, so only a key's first appearance
        // decides its order.
        auto [it, inserted] = position.emplace(entry.key, grouped.size());
        if (inserted) {
            grouped.emplace_back(entry.key, std::vector<SLocalizedText>());
        }
        grouped[it->second].second.push_back(SLocalizedText{entry.value, entry.language});
    }
    std::vector<std::pair<std::string, SLocalizedText>> chosen;
    chosen.reserve(grouped.size());
    for (auto& [key, texts] : grouped) {
        // ChooseLanguage returns an index into texts. Every group holds at least one text, because
        // a group is only created together with its first entry.
        chosen.emplace_back(key, texts[ChooseLanguage(texts, preferredLanguage)]);
    }
    return chosen;
}

} // namespace

// The loop throws on the first bad entry, so a wrong language or VersionStyle is reported even
// when Version or Description is also missing.
void CheckInfoEntries(const std::vector<ParsedEntry>& entries, const std::string& gufPath) {
    bool hasVersion = false;
    bool hasDescription = false;
    for (const ParsedEntry& entry : entries) {
        if (IsVersionKey(entry.key) && !entry.language.empty()) {
            GCTHROW(FormatException, "No language code is allowed for Version keys.");
        }
        if (entry.key == "VersionStyle" && entry.value != "dotted" && entry.value != "semver") {
            GCTHROW(FormatException, "Only 'dotted' or 'semver' is allowed for VersionStyle key.");
        }
        // Repeated keys are allowed. Any one Version and any one Description entry satisfy the
        // check, whatever their language.
        hasVersion = hasVersion || entry.key == "Version";
        hasDescription = hasDescription || entry.key == "Description";
    }
    if (!hasVersion || !hasDescription) {
        GCTHROW(FormatException,
                "Error while parsing update infos of '%s': Missing mandatory entry.",
                gufPath.c_str());
    }
}

void CheckPayloadNames(const SFirmwareUpdateProcedure& steps, const std::string& procedureId) {
    for (const SFirmwareUpdateStep& step : steps) {
        // Only FileUpload steps are checked; steps of other types pass whatever their fileName
        // holds.
        if (step.type == ProgressStepType_FileUpload && IsUnsafePayloadName(step.fileName)) {
            GCTHROW(FormatException,
                    "Update procedure '%s' names the payload '%s', which is not a relative path "
                    "inside package.zip.",
                    procedureId.c_str(), step.fileName.c_str());
        }
    }
}

UpdateReader::UpdateReader(std::string gufPath, const SFirmwareUpdatePackageHash& packageHash,
                           IFirmwareUpdateInfoCollector& collector, const char* preferredLanguage)
    : m_gufPath(std::move(gufPath)), m_packageHash(packageHash), m_collector(collector) {
    // A null language leaves m_preferredLanguage empty, and OnUpdate then passes null on to
    // ChooseInfos.
    if (preferredLanguage) {
        m_preferredLanguage = preferredLanguage;
    }
}

void UpdateReader::OnProcedure(ParsedProcedure&& procedure) {
    // The null placeholder is replaced only on first insertion. A later procedure with the same id
    // appends to the same vector and keeps the id's first place in m_procedureOrder.
    auto [it, inserted] = m_procedures.emplace(procedure.id, nullptr);
    if (inserted) {
        it->second = std::make_shared<SFirmwareUpdateProcedure>();
        m_procedureOrder.push_back(procedure.id);
    }
    // Several procedures with one id run one after the other.
    for (SFirmwareUpdateStep& step : procedure.steps) {
        it->second->push_back(std::move(step));
    }
}

const SFirmwareUpdateProcedure& UpdateReader::Procedure(const std::string& id) const {
    // An unknown id yields a shared static empty procedure, so callers always get a reference and
    // need no null check.
    static const SFirmwareUpdateProcedure empty;
    auto it = m_procedures.find(id);
    return it == m_procedures.end() ? empty : *it->second;
}

void UpdateReader::OnUpdate(ParsedUpdate&& update) {
    // The position is taken before the stop check, so positionInFile counts every update in the
    // file, including those after the collector stopped. Example: the third update gets position
    // 2.
    std::size_t position = m_updateCount++;
    if (m_stopped) {
        return;
    }
    CheckInfoEntries(update.entries, m_gufPath);
    auto procedure = m_procedures.find(update.procedureId);
    if (procedure == m_procedures.end() || procedure->second->empty()) {
        GCTHROW(FormatException, "Update procedure '%s' was not found or is empty.",
                update.procedureId.c_str());
    }
    CheckPayloadNames(*procedure->second, update.procedureId);

    auto data = std::make_shared<CFirmwareUpdateInfo::Data>();
    data->gufPath = m_gufPath;
    data->positionInFile = position;
    data->infos =
        ChooseInfos(update.entries, m_preferredLanguage ? m_preferredLanguage->c_str() : nullptr);
    data->procedureId = std::move(update.procedureId);
    data->conditions = std::move(update.conditions);
    // No procedure follows the first update, so the steps are final and can be shared.
    data->steps = procedure->second;
    data->packageHash = m_packageHash;
    // Every record from this reader shares the same match budget object.
    data->matchBudget = m_matchBudget;
    // A false answer from the collector stops checking and reporting for the rest of the file.
    if (!m_collector.OnUpdateRead(CFirmwareUpdateInfo(std::move(data)))) {
        m_stopped = true;
    }
}

} // namespace GenApi_3_2::Guf
