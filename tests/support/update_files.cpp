/*
 * Builds inputs for update tests. MakeFirmwareImage fills in the simulator's image info and
 * serialises it, UpdateControlXml wraps rule text in the root element of Control.xml, and
 * WriteUpdateFile packs that XML with named payloads into one file inside a TempDir.
 */
#include "update_files.h"

#include <cstdint>

#include "GufPack.h"
#include "ZemSim/FirmwareImage.h"

namespace zemtest {

std::string MakeFirmwareImage(const std::string& model, const std::string& deviceVersion,
                              const std::string& firmwareVersion, std::size_t payloadSize) {
    ZemSim::FirmwareImageInfo info;
    info.model = model;
    info.deviceVersion = deviceVersion;
    info.firmwareVersion = firmwareVersion;
    info.payload.resize(payloadSize);
    for (std::size_t i = 0; i < payloadSize; ++i) {
        // The filler byte is i*7+3 cut to eight bits, giving 3, 10, 17 and so on, so the payload
        // is not all zero. It wraps after i=36: 36*7+3 is 255, and 37*7+3 is 262, which becomes 6.
        info.payload[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    std::vector<std::uint8_t> image;
    if (!ZemSim::BuildFirmwareImage(info, &image)) {
        // The empty string tells the caller that BuildFirmwareImage refused the info.
        return "";
    }
    return std::string(image.begin(), image.end());
}

std::string UpdateControlXml(const std::string& body) {
    // body goes in unchanged between the root tags, so the namespace and schema version always
    // come from here and never from the caller.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<GufRuleSet xmlns=\"http://www.genicam.org/GenFwUpdate/Version_1_0\""
           " SchemaMajorVersion=\"1\" SchemaMinorVersion=\"0\">\n" +
           body + "</GufRuleSet>\n";
}

std::string WriteUpdateFile(const TempDir& dir, const std::string& name,
                            const std::string& controlXml,
                            const std::vector<std::pair<std::string, std::string>>& payloads) {
    zemguf::GufContents contents;
    contents.controlXml = controlXml;
    contents.payloads = payloads;
    const std::string path = dir.File(name);
    // MakeGuf packs the XML and the payloads, and the whole result is written at the path inside
    // dir.
    zemguf::WriteWholeFile(path, zemguf::MakeGuf(contents));
    return path;
}

} // namespace zemtest
