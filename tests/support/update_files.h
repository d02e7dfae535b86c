// Update files made on the fly for the simulated cameras: firmware images, the rules of an
// update file (Control.xml) and the file that holds them.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "tempdir.h"

namespace zemtest {

// A firmware image the simulated camera of `model` accepts, with `payloadSize` bytes of
// filler; "" when the texts do not fit the image.
std::string MakeFirmwareImage(const std::string& model, const std::string& deviceVersion,
                              const std::string& firmwareVersion, std::size_t payloadSize = 8192);

// Control.xml with the given procedures and updates (element text, namespace added).
std::string UpdateControlXml(const std::string& body);

// Writes an update file `name` into `dir` with its Control.xml and payloads (name in the
// file, bytes) and returns its path.
std::string WriteUpdateFile(const TempDir& dir, const std::string& name,
                            const std::string& controlXml,
                            const std::vector<std::pair<std::string, std::string>>& payloads);

} // namespace zemtest
