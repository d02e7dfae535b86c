/*
 * CFirmwareUpdateInfo is a cheap handle over a shared, read-only Data record, and a
 * default-constructed one holds null and reports itself invalid. Every accessor tolerates the null
 * case by returning an empty string, zero, or a reference into a static empty record, so callers
 * never need to check IsValid first. Lookups by key scan the info list and take the first entry
 * with that key. Version extraction needs the record's pattern and style infos, refuses over-long
 * device texts, charges its matching to the file's shared budget, and throws a distinct exception
 * for each way it fails.
 */
#include "FirmwareUpdate/FirmwareUpdateInfo.h"

#include "FirmwareUpdateInfoData.h"
#include "Regex.h"
#include "ShortText.h"
#include "apply/FeatureText.h"

#include "GCBase/Exception.h"

namespace GenApi_3_2 {

using GenICam_3_2::gcstring;

namespace {

// Longer device version texts are refused rather than searched: every match attempt may scan
// the whole text, so the work grows with its square.
constexpr std::size_t kMaxVersionTextBytes = 4096;

// A function-local static, so the references that GetConditions and GetPackageHash return for an
// invalid record stay valid after the call.
const CFirmwareUpdateInfo::Data& EmptyData() {
    static const CFirmwareUpdateInfo::Data empty{};
    return empty;
}

const SFirmwareUpdateProcedure& EmptyProcedure() {
    static const SFirmwareUpdateProcedure empty;
    return empty;
}

// Linear scan that returns the first entry whose key equals `key`, or null when there is none. The
// pointer stays valid only as long as `data` does.
const SLocalizedText* FindInfo(const CFirmwareUpdateInfo::Data& data, const std::string& key) {
    for (const auto& [infoKey, value] : data.infos) {
        if (infoKey == key) {
            return &value;
        }
    }
    return nullptr;
}

} // namespace

// Internal access to the shared record. It is null for an invalid handle.
const CFirmwareUpdateInfo::Data* DataOf(const CFirmwareUpdateInfo& info) {
    return info.m_data.get();
}

CFirmwareUpdateInfo::CFirmwareUpdateInfo() = default;

CFirmwareUpdateInfo::CFirmwareUpdateInfo(std::shared_ptr<const Data> data)
    : m_data(std::move(data)) {}

CFirmwareUpdateInfo::~CFirmwareUpdateInfo() = default;

bool CFirmwareUpdateInfo::IsValid() const {
    return m_data != nullptr;
}

gcstring CFirmwareUpdateInfo::GetUpdateFilename() const {
    return m_data ? gcstring(m_data->gufPath) : gcstring();
}

std::size_t CFirmwareUpdateInfo::GetCountOfInfos() const {
    return m_data ? m_data->infos.size() : 0;
}

gcstring CFirmwareUpdateInfo::GetInfoKey(std::size_t index) const {
    // GetCountOfInfos is 0 for an invalid record, so every index throws there, and the dereference
    // of m_data below only happens when it is non-null.
    if (index >= GetCountOfInfos()) {
        GCTHROW(InvalidArgumentException, "Index of firmware update info out of bounds.");
    }
    return gcstring(m_data->infos[index].first);
}

gcstring CFirmwareUpdateInfo::GetInfo(std::size_t index) const {
    if (index >= GetCountOfInfos()) {
        GCTHROW(InvalidArgumentException, "Index of firmware update info out of bounds.");
    }
    return gcstring(m_data->infos[index].second.text);
}

// A missing key and an invalid record both give an empty string, which cannot be told apart from
// an info whose text is empty.
gcstring CFirmwareUpdateInfo::GetInfo(const gcstring& key) const {
    return GetInfo(key, gcstring());
}

gcstring CFirmwareUpdateInfo::GetInfo(const gcstring& key, const gcstring& defaultValue) const {
    const SLocalizedText* value = m_data ? FindInfo(*m_data, key.str()) : nullptr;
    return value ? gcstring(value->text) : defaultValue;
}

gcstring CFirmwareUpdateInfo::GetInfoLanguageCode(const gcstring& key) const {
    const SLocalizedText* value = m_data ? FindInfo(*m_data, key.str()) : nullptr;
    return value ? gcstring(value->language) : gcstring();
}

gcstring
CFirmwareUpdateInfo::ExtractVersionFromDeviceFirmwareVersion(const gcstring& deviceVersion) const {
    const SLocalizedText* pattern =
        m_data ? FindInfo(*m_data, "VersionExtractionPattern") : nullptr;
    // Without a pattern info this throws, and the same happens for an invalid record.
    if (!pattern) {
        GCTHROW(LogicalErrorException, "No version extraction pattern available.");
    }
    // Only the presence of VersionStyle is required; its value is not used here.
    if (!FindInfo(*m_data, "VersionStyle")) {
        GCTHROW(LogicalErrorException, "No version style available.");
    }
    // Shortened copies, used only in exception texts.
    const std::string subject = Guf::ShortText(deviceVersion.str());
    const std::string shownPattern = Guf::ShortText(pattern->text);
    // Firmware version texts are short; a long one would only make the search slow.
    if (deviceVersion.size() > kMaxVersionTextBytes) {
        GCTHROW(RuntimeException,
                "Failed to extract version from %s using %s: the text is longer than %zu bytes.",
                subject.c_str(), shownPattern.c_str(), kMaxVersionTextBytes);
    }
    // A pattern that does not compile leaves outcome NotFound and no version, so it ends in the
    // generic failure below.
    std::unique_ptr<Guf::Regex> regex = Guf::Regex::Compile(pattern->text);
    std::optional<std::string> version;
    Guf::MatchOutcome outcome = Guf::MatchOutcome::NotFound;
    if (regex) {
        // The budget is shared with every record from the same file. A null budget makes Regex
        // charge nothing.
        version = regex->ExtractLastGroup(deviceVersion.str(), m_data->matchBudget.get(), &outcome);
    }
    // Checked before `version`, which is also empty here, so that a spent budget gets its own
    // message.
    if (outcome == Guf::MatchOutcome::BudgetSpent) {
        GCTHROW(RuntimeException, "Failed to extract version from %s using %s: %s.",
                subject.c_str(), shownPattern.c_str(), Guf::BudgetSpentText().c_str());
    }
    // Both NotFound and LimitHit end here.
    if (!version) {
        GCTHROW(RuntimeException, "Failed to extract version from %s using %s.", subject.c_str(),
                shownPattern.c_str());
    }
    return gcstring(*version);
}

gcstring CFirmwareUpdateInfo::GetProcedureId() const {
    return m_data ? gcstring(m_data->procedureId) : gcstring();
}

const std::vector<SFirmwareUpdateCondition>& CFirmwareUpdateInfo::GetConditions() const {
    return (m_data ? *m_data : EmptyData()).conditions;
}

const SFirmwareUpdateProcedure& CFirmwareUpdateInfo::GetProcedureSteps() const {
    // Steps may be null even on a valid record.
    return m_data && m_data->steps ? *m_data->steps : EmptyProcedure();
}

const SFirmwareUpdatePackageHash& CFirmwareUpdateInfo::GetPackageHash() const {
    return (m_data ? *m_data : EmptyData()).packageHash;
}

std::size_t CFirmwareUpdateInfo::GetPositionInFile() const {
    return m_data ? m_data->positionInFile : 0;
}

// Compares validity, infos, conditions and procedure id only. Path, position, steps, hash and
// budget are ignored, and two invalid records compare equal.
bool CFirmwareUpdateInfo::operator==(const CFirmwareUpdateInfo& other) const {
    const Data& a = m_data ? *m_data : EmptyData();
    const Data& b = other.m_data ? *other.m_data : EmptyData();
    return IsValid() == other.IsValid() && a.infos == b.infos && a.conditions == b.conditions &&
           a.procedureId == b.procedureId;
}

} // namespace GenApi_3_2
