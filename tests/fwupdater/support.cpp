/*
 * Builds what the update tests run on: the scenario JSON for the simulated producer, a camera
 * description with some texts swapped, Control.xml text from an UpdatePlan, whole update files
 * with their firmware images, and a recorder for update callbacks. A plan passes through
 * ProcedureXml and UpdateXml into ControlXml, and Files::Write then packs one image for each plan
 * that uploads. Procedure n names images/p<n>.bin, and Write gives plans[n] that same name, so the
 * n passed to the XML helpers must equal the plan's position in `plans`. A global test environment
 * keeps one description cache folder alive for the whole run.
 */
#include "support.h"

#include <gtest/gtest.h>

#include <sstream>

#include "process.h"
#include "update_files.h"

namespace fwu_test {
namespace {

// Descriptions read while testing go to a folder of the test run, not the user's cache.
class CacheEnvironment : public ::testing::Environment {
public:
    // gtest calls SetUp once before the first test and TearDown after the last, so one cache
    // folder serves every test and is removed at the end.
    void SetUp() override { m_cache = std::make_unique<zemtest::XMLCacheFolder>(); }
    void TearDown() override { m_cache.reset(); }

private:
    std::unique_ptr<zemtest::XMLCacheFolder> m_cache;
};
// gtest takes ownership of the environment. The pointer exists only so that the registration runs
// during static initialization, before main.
const ::testing::Environment* const g_cacheEnvironment =
    ::testing::AddGlobalTestEnvironment(new CacheEnvironment);

} // namespace

// With the defaults, Cam0's object ends in "resetDowntimeMs": 40}. A non-empty `extra` is joined
// after ", ", so it must be one or more complete JSON members without a leading comma. Cam1 is the
// ZC-5120C on 2.1.0, the model the other-model plan names.
std::string Scenario(int resetDowntimeMs, const std::string& extra) {
    std::ostringstream json;
    json << R"({"interfaces": [{"id": "CXP0", "devices": [)"
         << R"({"id": "Cam0", "vendor": "Zemtec", "model": ")" << kModel
         << R"(", "deviceVersion": ")" << kOldVersion << R"(", "serialNumber": "SN-0",)"
         << R"( "resetDowntimeMs": )" << resetDowntimeMs << (extra.empty() ? "" : ", ") << extra
         << R"(}, {"id": "Cam1", "vendor": "Zemtec", "model": "ZC-5120C",)"
         << R"( "deviceVersion": "2.1.0", "serialNumber": "SN-1"}]}]})";
    return json.str();
}

std::string DescriptionWith(const zemtest::TempDir& dir,
                            const std::vector<std::pair<std::string, std::string>>& replacements) {
    // The file is read fresh from the source tree on each call, so edits from earlier calls never
    // carry over.
    std::string xml =
        zemtest::ReadFile(zemtest::SourceDir() + "/sim/descriptions/ZemSimCamera.xml");
    for (const auto& [from, to] : replacements) {
        std::size_t at = xml.find(from);
        // A missing `from` ends the call with "" even if earlier pairs were already replaced, so
        // callers can assert that every text was found.
        if (at == std::string::npos) {
            return "";
        }
        // The next search starts after the inserted text, so a `to` that contains `from` is not
        // replaced again. For example, with from "a" and to "aa", each a becomes aa once instead
        // of growing forever.
        for (; at != std::string::npos; at = xml.find(from, at + to.size())) {
            xml.replace(at, from.size(), to);
        }
    }
    // The file is always written as Camera.xml, so a second call on the same folder overwrites the
    // first description.
    return R"("description": {"file": ")" + dir.Write("Camera.xml", xml) + "\"}";
}

std::string ProcedureXml(const UpdatePlan& plan, int n) {
    std::ostringstream xml;
    // An empty assertVersion falls back to the plan's version, so by default the check expects the
    // version being installed.
    const std::string assertVersion =
        plan.assertVersion.empty() ? plan.version : plan.assertVersion;
    xml << "<Procedure Id=\"p" << n << "\">";
    // This step and Files::Write both key on plan.upload, so an image is packed exactly when a
    // step names it.
    if (plan.upload) {
        xml << "<FileUpload><Description>" << plan.uploadDescription << "</Description>"
            << "<ExpectedDurationMs>3000</ExpectedDurationMs>"
            << "<DeviceFileName>Firmware1</DeviceFileName>"
            << "<FileName>images/p" << n << ".bin</FileName></FileUpload>";
    }
    // Its ExpectedDurationMs comes from the plan (700 by default), as does the discovery delay
    // (120 by default).
    if (plan.reset) {
        xml << "<DeviceReset><Description>Restart the camera</Description>"
            << "<ExpectedDurationMs>" << plan.resetDurationMs << "</ExpectedDurationMs>"
            << "<DeviceDiscoveryDelayMs>" << plan.discoveryDelayMs
            << "</DeviceDiscoveryDelayMs></DeviceReset>";
    }
    // Every procedure ends with this check. Its Message is the failure text the tests expect when
    // the camera still reports the old version.
    xml << "<FeatureAssert><Description>Check the new version</Description>"
        << "<ExpectedDurationMs>100</ExpectedDurationMs>"
        << "<FeatureName>DeviceVersion</FeatureName>"
        << "<AssertPattern>^" << assertVersion << "$</AssertPattern>"
        << "<Message>The camera still runs its old firmware.</Message></FeatureAssert>"
        << "</Procedure>\n";
    return xml.str();
}

// ProcedureId ties the record to procedure p<n>. The two Conditions restrict it to Zemtec cameras
// of plan.model, and `extraEntries` go inside Info after Version and Description.
std::string UpdateXml(const UpdatePlan& plan, int n, const std::string& extraEntries) {
    std::ostringstream xml;
    xml << "<Update ProcedureId=\"p" << n << "\"><Info>"
        << "<Entry Key=\"Version\">" << plan.version << "</Entry>"
        << "<Entry Key=\"Description\">Firmware " << plan.version << " for the " << plan.model
        << "</Entry>" << extraEntries << "</Info>"
        << "<Condition Feature=\"DeviceVendorName\">^Zemtec$</Condition>"
        << "<Condition Feature=\"DeviceModelName\">^" << plan.model << "$</Condition>"
        << "</Update>\n";
    return xml.str();
}

// Procedures come before updates in the text handed to the wrapper.
std::string ControlXml(const std::string& procedures, const std::string& updates) {
    return zemtest::UpdateControlXml(procedures + updates);
}

std::string Image(const UpdatePlan& plan) {
    std::string image =
        zemtest::MakeFirmwareImage(plan.model, plan.version, plan.version + ".1", plan.payloadSize);
    // XOR with 0xff flips every bit of the last byte; the empty check keeps back() defined.
    if (plan.brokenImage && !image.empty()) {
        image.back() ^= 0xff; // the checksum no longer fits
    }
    return image;
}

std::string Files::Write(const std::string& name, const std::string& controlXml,
                         const std::vector<UpdatePlan>& plans) const {
    std::vector<std::pair<std::string, std::string>> payloads;
    // n counts every plan, uploading or not. A plan without an upload therefore leaves a gap in
    // the numbering instead of shifting the later images.
    for (std::size_t n = 0; n < plans.size(); ++n) {
        if (plans[n].upload) {
            payloads.emplace_back("images/p" + std::to_string(n) + ".bin", Image(plans[n]));
        }
    }
    return zemtest::WriteUpdateFile(m_dir, name, controlXml, payloads);
}

// The single plan is procedure 0 and image p0, matching its position in the one-element list.
std::string Files::One(const std::string& name, const UpdatePlan& plan) const {
    return Write(name, ControlXml(ProcedureXml(plan, 0), UpdateXml(plan, 0)), {plan});
}

void Recorder::Callback(ZemCam::FWUpdateCallbackType type, const char* text, int value,
                        void* userData) {
    // userData must be the Recorder passed to ExecUpdate. A null text is stored as (null), so the
    // report can still be compared as a string.
    auto* self = static_cast<Recorder*>(userData);
    self->reports.push_back(Report{type, text ? text : "(null)", value,
                                   std::chrono::steady_clock::now() - self->m_start});
}

Entries Recorder::Of(ZemCam::FWUpdateCallbackType type) const {
    Entries found;
    for (const Report& report : reports) {
        if (report.type == type) {
            found.emplace_back(report.text, report.value);
        }
    }
    return found;
}

int Recorder::Find(const std::string& text) const {
    for (std::size_t i = 0; i < reports.size(); ++i) {
        if (reports[i].text == text) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

long Recorder::MsBetween(int from, int to) const {
    // Uses at(), so a bad index, including -1 from Find, throws instead of reading. The difference
    // is truncated to whole milliseconds.
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                 reports.at(static_cast<std::size_t>(to)).at -
                                 reports.at(static_cast<std::size_t>(from)).at)
                                 .count());
}

} // namespace fwu_test
