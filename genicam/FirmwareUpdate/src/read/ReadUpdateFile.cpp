/*
 * Implements the two entry points that open an update file. ReadUpdateFile parses Control.xml and
 * hands each update to the caller's collector. VerifyUpdateFile also enforces the signature-folder
 * rule and streams every uploaded payload. Both run inside Logged, which logs a GenICam exception
 * before rethrowing it.
 */
#include "read/ReadUpdateFile.h"

#include "ModuleLog.h"
#include "OutOfMemory.h"
#include "read/ControlXmlParser.h"
#include "read/GufContainer.h"
#include "read/UpdateReader.h"

#include "GCBase/Exception.h"

#include <new>

namespace GenApi_3_2::Guf {

namespace {

// Answers true for every update, so VerifyUpdateFile can parse the file without a caller's
// collector.
class AcceptAll : public IFirmwareUpdateInfoCollector {
public:
    bool OnUpdateRead(const CFirmwareUpdateInfo&) override { return true; }
};

// Logs a failure of a read or check on its way to the caller.
template <typename Body>
void Logged(const char* what, const std::string& gufPath, Body body) {
    // The inner handler turns std::bad_alloc into whatever ThrowOutOfMemory raises, and the
    // nesting lets the outer handler catch that as well. Exceptions of any other type pass through
    // unlogged.
    try {
        try {
            body();
        } catch (const std::bad_alloc&) {
            ThrowOutOfMemory(gufPath);
        }
    } catch (const GenICam_3_2::GenericException& e) {
        FWU_LOG_ERROR("%s of '%s' failed: %s", what, gufPath.c_str(), e.GetDescription());
        throw;
    }
}

} // namespace

void ReadUpdateFile(const std::string& gufPath, IFirmwareUpdateInfoCollector& collector,
                    const char* preferredLanguage) {
    Logged("Reading", gufPath, [&] {
        GufContainer container(gufPath);
        std::vector<std::uint8_t> control = container.ReadControlXml();
        UpdateReader reader(gufPath, container.PackageHash(), collector, preferredLanguage);
        ParseControlXml(control.data(), control.size(), reader);
        FWU_LOG_DEBUG("Read %zu update(s) from '%s'", reader.UpdateCount(), gufPath.c_str());
    });
}

void VerifyUpdateFile(const std::string& gufPath) {
    Logged("Checking", gufPath, [&] {
        GufContainer container(gufPath);
        // Files under META-INF without signature.p7s among them make the file invalid.
        if (container.HasMetaInfFolder() && !container.HasSignature()) {
            GCTHROW(FormatException, "File contains no signature but META-INF folder");
        }
        std::vector<std::uint8_t> control = container.ReadControlXml();
        AcceptAll collector;
        UpdateReader reader(gufPath, container.PackageHash(), collector, nullptr);
        ParseControlXml(control.data(), control.size(), reader);
        // Every payload of every procedure, used or not, must be there and expand cleanly.
        for (const std::string& id : reader.ProcedureIds()) {
            const SFirmwareUpdateProcedure& steps = reader.Procedure(id);
            CheckPayloadNames(steps, id);
            for (const SFirmwareUpdateStep& step : steps) {
                if (step.type == ProgressStepType_FileUpload) {
                    // The sink discards the data. The read only proves that the payload exists and
                    // expands within kMaxPayloadBytes without error.
                    container.ReadPayload(step.fileName, [](const std::uint8_t*, std::size_t) {});
                }
            }
        }
        FWU_LOG_DEBUG("Checked '%s': %zu update(s)", gufPath.c_str(), reader.UpdateCount());
    });
}

} // namespace GenApi_3_2::Guf
