// Streaming reader of an update file's Control.xml (expat). It validates the document against
// the update-file schema as it goes and hands each procedure and each update to a handler as
// soon as its end tag has been read, so earlier updates reach the caller before a later error.
#pragma once

#include "FirmwareUpdate/FirmwareUpdateData.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace GenApi_3_2::Guf {

// One <Entry> of an update's <Info>; texts verbatim, "" for an absent attribute.
struct ParsedEntry {
    std::string key;
    std::string language;
    std::string value;
};

struct ParsedUpdate {
    std::string procedureId; // "" when the attribute is absent
    std::vector<ParsedEntry> entries;
    std::vector<SFirmwareUpdateCondition> conditions;
};

struct ParsedProcedure {
    std::string id;
    SFirmwareUpdateProcedure steps;
};

class IControlXmlHandler {
public:
    virtual ~IControlXmlHandler() = default;
    // Every procedure comes before the first update. Exceptions end the parse and propagate.
    virtual void OnProcedure(ParsedProcedure&& procedure) = 0;
    virtual void OnUpdate(ParsedUpdate&& update) = 0;
};

// Parses the document. A syntax or schema error raises RuntimeException
// "Error while parsing XML stream at line L and column C : 'MSG'"; exceptions of the handler
// propagate unchanged.
void ParseControlXml(const std::uint8_t* data, std::size_t size, IControlXmlHandler& handler);

} // namespace GenApi_3_2::Guf
