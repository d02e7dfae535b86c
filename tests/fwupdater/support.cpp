#include "support.h"

#include <gtest/gtest.h>

#include <sstream>

#include "GufPack.h"
#include "ZemSim/FirmwareImage.h"
#include "process.h"

namespace fwu_test {
namespace {

std::string SimPath() {
    return zemtest::BuildDir() + "/sim/zemsim.cti";
}

// Descriptions read while testing go to a folder of the test run, not the user's cache.
class CacheEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ZemCam::SetXMLCacheDir((m_dir.Path() + "/xml").c_str()); }
    void TearDown() override { ZemCam::SetXMLCacheDir(nullptr); }

private:
    zemtest::TempDir m_dir;
};
const ::testing::Environment* const g_cacheEnvironment =
    ::testing::AddGlobalTestEnvironment(new CacheEnvironment);

} // namespace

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
    std::string xml =
        zemtest::ReadFile(zemtest::SourceDir() + "/sim/descriptions/ZemSimCamera.xml");
    for (const auto& [from, to] : replacements) {
        std::size_t at = xml.find(from);
        if (at == std::string::npos) {
            return "";
        }
        for (; at != std::string::npos; at = xml.find(from, at + to.size())) {
            xml.replace(at, from.size(), to);
        }
    }
    return R"("description": {"file": ")" + dir.Write("Camera.xml", xml) + "\"}";
}

Sim::Sim() : m_handle(dlopen(SimPath().c_str(), RTLD_NOW)) {}

Sim::~Sim() {
    if (m_handle) {
        Symbol<PZemSim_SetScenario>("ZemSim_SetScenario")(nullptr, nullptr);
        dlclose(m_handle);
    }
}

int32_t Sim::SetScenario(const std::string& json) const {
    return Symbol<PZemSim_SetScenario>("ZemSim_SetScenario")(json.empty() ? nullptr : json.c_str(),
                                                             nullptr);
}

int32_t Sim::SetDeviceFaults(const std::string& json, uint32_t devIndex) const {
    return Symbol<PZemSim_SetDeviceFaults>("ZemSim_SetDeviceFaults")(0, devIndex, json.c_str());
}

ZemSimCounters Sim::Counters(uint32_t devIndex) const {
    ZemSimCounters counters{};
    Symbol<PZemSim_GetCounters>("ZemSim_GetCounters")(0, devIndex, &counters);
    return counters;
}

void Sim::ResetCounters(uint32_t devIndex) const {
    Symbol<PZemSim_ResetCounters>("ZemSim_ResetCounters")(0, devIndex);
}

Tree::Tree(const Sim& sim, const std::string& scenario) {
    if (!sim.Loaded() || sim.SetScenario(scenario) != 0) {
        return;
    }
    ZemCam::Result result = ZemCam::UnknownError;
    m_transport = std::make_unique<ZemCam::Transport>(SimPath().c_str(), &result);
    if (result != ZemCam::OK || m_transport->UpdateInterfaceList(5000, nullptr) != ZemCam::OK) {
        return;
    }
    m_interface = std::make_unique<ZemCam::Interface>(m_transport.get(), 0, &result);
    if (result != ZemCam::OK || m_interface->UpdateDeviceList(5000, nullptr) != ZemCam::OK) {
        return;
    }
    m_ok = true;
}

Tree::~Tree() {
    m_interface.reset();
    m_transport.reset();
}

std::unique_ptr<ZemCam::Device> Tree::Open(int index, ZemCam::Result* result) const {
    return std::make_unique<ZemCam::Device>(m_interface.get(), index, result);
}

std::string Tree::DeviceVersion(int index) const {
    ZemCam::Result result = ZemCam::UnknownError;
    std::unique_ptr<ZemCam::Device> device = Open(index, &result);
    const char* text = "";
    if (result != ZemCam::OK ||
        device->GetFeature(device->GetFeatureIndex("DeviceVersion"))->GetValue(&text) !=
            ZemCam::OK) {
        return "";
    }
    return text;
}

std::string ProcedureXml(const UpdatePlan& plan, int n) {
    std::ostringstream xml;
    const std::string assertVersion =
        plan.assertVersion.empty() ? plan.version : plan.assertVersion;
    xml << "<Procedure Id=\"p" << n << "\">";
    if (plan.upload) {
        xml << "<FileUpload><Description>" << plan.uploadDescription << "</Description>"
            << "<ExpectedDurationMs>3000</ExpectedDurationMs>"
            << "<DeviceFileName>Firmware1</DeviceFileName>"
            << "<FileName>images/p" << n << ".bin</FileName></FileUpload>";
    }
    if (plan.reset) {
        xml << "<DeviceReset><Description>Restart the camera</Description>"
            << "<ExpectedDurationMs>" << plan.resetDurationMs << "</ExpectedDurationMs>"
            << "<DeviceDiscoveryDelayMs>" << plan.discoveryDelayMs
            << "</DeviceDiscoveryDelayMs></DeviceReset>";
    }
    xml << "<FeatureAssert><Description>Check the new version</Description>"
        << "<ExpectedDurationMs>100</ExpectedDurationMs>"
        << "<FeatureName>DeviceVersion</FeatureName>"
        << "<AssertPattern>^" << assertVersion << "$</AssertPattern>"
        << "<Message>The camera still runs its old firmware.</Message></FeatureAssert>"
        << "</Procedure>\n";
    return xml.str();
}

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

std::string ControlXml(const std::string& procedures, const std::string& updates) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<GufRuleSet xmlns=\"http://www.genicam.org/GenFwUpdate/Version_1_0\" "
           "SchemaMajorVersion=\"1\" SchemaMinorVersion=\"0\">\n" +
           procedures + updates + "</GufRuleSet>\n";
}

std::string Image(const UpdatePlan& plan) {
    ZemSim::FirmwareImageInfo info;
    info.model = plan.model;
    info.deviceVersion = plan.version;
    info.firmwareVersion = plan.version + ".1";
    info.payload.resize(plan.payloadSize);
    for (std::size_t i = 0; i < info.payload.size(); ++i) {
        info.payload[i] = static_cast<uint8_t>(i * 7 + 3);
    }
    std::vector<uint8_t> image;
    if (!ZemSim::BuildFirmwareImage(info, &image)) {
        return "";
    }
    if (plan.brokenImage) {
        image.back() ^= 0xff; // the checksum no longer fits
    }
    return std::string(image.begin(), image.end());
}

std::string Files::Write(const std::string& name, const std::string& controlXml,
                         const std::vector<UpdatePlan>& plans) const {
    zemguf::GufContents contents;
    contents.controlXml = controlXml;
    for (std::size_t n = 0; n < plans.size(); ++n) {
        if (plans[n].upload) {
            contents.payloads.emplace_back("images/p" + std::to_string(n) + ".bin",
                                           Image(plans[n]));
        }
    }
    const std::string path = m_dir.File(name);
    zemguf::WriteWholeFile(path, zemguf::MakeGuf(contents));
    return path;
}

std::string Files::One(const std::string& name, const UpdatePlan& plan) const {
    return Write(name, ControlXml(ProcedureXml(plan, 0), UpdateXml(plan, 0)), {plan});
}

void Recorder::Callback(ZemCam::FWUpdateCallbackType type, const char* text, int value,
                        void* userData) {
    auto* self = static_cast<Recorder*>(userData);
    self->reports.push_back(Report{type, text ? text : "(null)", value,
                                   std::chrono::steady_clock::now() - self->m_start});
}

std::vector<std::pair<std::string, int>> Recorder::Of(ZemCam::FWUpdateCallbackType type) const {
    std::vector<std::pair<std::string, int>> found;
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
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                 reports.at(static_cast<std::size_t>(to)).at -
                                 reports.at(static_cast<std::size_t>(from)).at)
                                 .count());
}

} // namespace fwu_test
