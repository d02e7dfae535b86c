/*
 * Turns scenario JSON into the Scenario, InterfaceConfig and DeviceConfig structures, validating
 * as it goes. parse walks from the root to the interfaces and then to their devices. At each level
 * checkKeys first rejects unknown keys, and then text, count and flag read the fields. Those
 * readers return the fallback for a missing key and throw runtime_error naming the JSON path for a
 * wrong type. ParseScenario turns any such exception into false plus a message, and
 * DefaultScenario parses the embedded default.json, treating any failure as a logic error.
 */
#include "Scenario.h"

#include "Embedded.h"
#include "FaultsJson.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <set>
#include <stdexcept>

namespace ZemSim {
namespace {

using nlohmann::json;

[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw std::runtime_error(where + ": " + what);
}

std::string text(const json& obj, const char* key, const std::string& where,
                 const std::string& fallback = "") {
    // A key that is present must hold a string. An empty string is returned as it is, not replaced
    // by the fallback.
    if (!obj.contains(key))
        return fallback;
    const auto& v = obj.at(key);
    if (!v.is_string())
        fail(where + "." + key, "expected a string");
    return v.get<std::string>();
}

uint64_t count(const json& obj, const char* key, const std::string& where, uint64_t fallback) {
    if (!obj.contains(key))
        return fallback;
    const auto& v = obj.at(key);
    // Non-negative JSON literals parse as unsigned, and the second test also admits a non-negative
    // value held as signed. Floating-point values such as 4.0 are rejected.
    if (!v.is_number_unsigned() && !(v.is_number_integer() && v.get<int64_t>() >= 0))
        fail(where + "." + key, "expected a non-negative integer");
    return v.get<uint64_t>();
}

bool flag(const json& obj, const char* key, const std::string& where, bool fallback) {
    if (!obj.contains(key))
        return fallback;
    if (!obj.at(key).is_boolean())
        fail(where + "." + key, "expected true or false");
    return obj.at(key).get<bool>();
}

void checkKeys(const json& obj, const std::string& where, std::set<std::string> known) {
    // Besides rejecting keys outside the known set, this fails when the value is not an object at
    // all, so each section reader can rely on that.
    if (!obj.is_object())
        fail(where, "expected an object");
    for (const auto& [key, v] : obj.items())
        if (!known.count(key))
            fail(where + "." + key, "unknown key");
}

std::array<uint16_t, 3> version(const std::string& s, const std::string& where) {
    unsigned a = 0, b = 0, c = 0;
    char tail = 0;
    // sscanf returns 3 only when nothing follows the third number, because any extra character
    // fills tail and makes the count 4. Example: "1.2.3" passes, while "1.2.3b" and "1.2" fail.
    // Each part must also fit in 16 bits.
    if (std::sscanf(s.c_str(), "%u.%u.%u%c", &a, &b, &c, &tail) != 3 || a > 0xFFFF || b > 0xFFFF ||
        c > 0xFFFF)
        fail(where, "expected MAJOR.MINOR.SUBMINOR");
    return {uint16_t(a), uint16_t(b), uint16_t(c)};
}

DescriptionOptions description(const json& j, const std::string& where,
                               const std::string& baseDir) {
    checkKeys(j, where, {"format", "versionInfo", "hashInfo", "file", "fileVersion"});
    DescriptionOptions d;
    const auto format = text(j, "format", where, "xml");
    if (format != "xml" && format != "zip")
        fail(where + ".format", "expected xml or zip");
    d.zipped = format == "zip";
    d.versionInfo = flag(j, "versionInfo", where, true);
    d.hashInfo = flag(j, "hashInfo", where, true);
    d.file = text(j, "file", where);
    // A relative file name is joined to baseDir. An absolute name, or any name when baseDir is
    // empty, stays as written.
    if (!d.file.empty() && d.file[0] != '/' && !baseDir.empty())
        d.file = baseDir + "/" + d.file;
    if (j.contains("fileVersion"))
        d.fileVersion = version(text(j, "fileVersion", where), where + ".fileVersion");
    return d;
}

DeviceConfig device(const json& j, const std::string& where, const std::string& baseDir,
                    const std::string& fallbackId) {
    checkKeys(j, where,
              {"id", "empty", "vendor", "model", "family", "deviceVersion", "firmwareVersion",
               "serialNumber", "userId", "manufacturerInfo", "description", "fileBufferLength",
               "resetDowntimeMs", "link", "faults"});
    DeviceConfig d;
    d.id = text(j, "id", where, fallbackId);
    d.empty = flag(j, "empty", where, false);
    d.identity.vendor = text(j, "vendor", where, "Zemtec");
    d.identity.model = text(j, "model", where, "ZC-2040M");
    d.identity.family = text(j, "family", where, "ZC");
    d.identity.deviceVersion = text(j, "deviceVersion", where, "1.0.0");
    // Read after deviceVersion so that a missing firmwareVersion takes the already resolved device
    // version.
    d.identity.firmwareVersion = text(j, "firmwareVersion", where, d.identity.deviceVersion);
    d.identity.serialNumber = text(j, "serialNumber", where, "ZS0000000");
    d.identity.userId = text(j, "userId", where);
    d.identity.manufacturerInfo = text(j, "manufacturerInfo", where, "Simulated camera");
    if (j.contains("description"))
        d.description = description(j.at("description"), where + ".description", baseDir);
    // Without a description section, the identity gets the DescriptionOptions default of 1.0.0.
    d.identity.descriptionVersion = d.description.fileVersion;
    d.fileBufferLength = uint32_t(count(j, "fileBufferLength", where, 1024));
    // Example: 1024 passes, while 0, 1022 and 65540 fail.
    if (d.fileBufferLength == 0 || d.fileBufferLength % 4 != 0 || d.fileBufferLength > 0x10000)
        fail(where + ".fileBufferLength", "expected a multiple of 4 from 4 to 65536");
    d.resetDowntimeMs = uint32_t(count(j, "resetDowntimeMs", where, 300));
    // latencyUs and bytesPerSecond stay 0 unless a link section sets them.
    if (j.contains("link")) {
        const auto& link = j.at("link");
        checkKeys(link, where + ".link", {"latencyUs", "bytesPerSecond"});
        d.latencyUs = count(link, "latencyUs", where + ".link", 0);
        d.bytesPerSecond = count(link, "bytesPerSecond", where + ".link", 0);
    }
    if (j.contains("faults"))
        d.faults = FaultsFromJson(j.at("faults"));
    // Each listed text must be under 32 characters; manufacturerInfo is not in the list.
    for (const auto* s :
         {&d.identity.vendor, &d.identity.model, &d.identity.family, &d.identity.deviceVersion,
          &d.identity.firmwareVersion, &d.identity.serialNumber, &d.identity.userId})
        if (s->size() >= 32)
            fail(where, "identification texts must be shorter than 32 characters");
    // serialNumber and userId are held to a stricter limit of at most 15 characters.
    if (d.identity.userId.size() >= 16 || d.identity.serialNumber.size() >= 16)
        fail(where, "serialNumber and userId must be shorter than 16 characters");
    return d;
}

Scenario parse(const json& root, const std::string& baseDir) {
    checkKeys(root, "scenario", {"faults", "interfaces"});
    Scenario s;
    if (root.contains("faults"))
        s.faults = FaultsFromJson(root.at("faults"));
    if (!root.contains("interfaces") || !root.at("interfaces").is_array())
        fail("scenario.interfaces", "expected an array");
    // Interface IDs must be unique across the whole scenario. Device IDs only need to be unique
    // within their interface, because devIds is rebuilt for each interface.
    std::set<std::string> ifIds;
    for (size_t i = 0; i < root.at("interfaces").size(); ++i) {
        const auto& jf = root.at("interfaces").at(i);
        const std::string where = "interfaces[" + std::to_string(i) + "]";
        checkKeys(jf, where, {"id", "displayName", "faults", "devices"});
        InterfaceConfig f;
        // Defaults come from the position. The first interface without an id becomes CXP0, and its
        // second device without one becomes CXP0-Dev1. An explicit id equal to a generated one
        // still fails the uniqueness check.
        f.id = text(jf, "id", where, "CXP" + std::to_string(i));
        if (f.id.empty() || !ifIds.insert(f.id).second)
            fail(where + ".id", "must be unique and not empty");
        f.displayName = text(jf, "displayName", where, "ZemSim CoaXPress port " + f.id);
        if (jf.contains("faults"))
            f.faults = FaultsFromJson(jf.at("faults"));
        if (jf.contains("devices")) {
            if (!jf.at("devices").is_array())
                fail(where + ".devices", "expected an array");
            std::set<std::string> devIds;
            for (size_t k = 0; k < jf.at("devices").size(); ++k) {
                const std::string dw = where + ".devices[" + std::to_string(k) + "]";
                auto d =
                    device(jf.at("devices").at(k), dw, baseDir, f.id + "-Dev" + std::to_string(k));
                if (d.id.empty() || !devIds.insert(d.id).second)
                    fail(dw + ".id", "must be unique and not empty");
                f.devices.push_back(std::move(d));
            }
        }
        s.interfaces.push_back(std::move(f));
    }
    return s;
}

} // namespace

bool ParseScenario(const std::string& text, const std::string& baseDir, Scenario* scenario,
                   std::string* error) {
    try {
        *scenario = parse(json::parse(text), baseDir);
        return true;
    } catch (const std::exception& e) {
        if (error)
            *error = e.what();
        return false;
    }
}

Scenario DefaultScenario() {
    const auto* file = FindEmbedded("default.json");
    Scenario s;
    std::string error;
    // A missing embedded file leaves error empty, so the message then carries only the prefix.
    if (file == nullptr || !ParseScenario(std::string(file->text()), "", &s, &error))
        throw std::logic_error("built-in scenario: " + error);
    return s;
}

} // namespace ZemSim
