/*
 * Turns a JSON object of fault settings into a Faults value. FaultsFromJson walks the object's
 * keys, sends each to a small parser for its type (error code, boolean, integer or a named choice)
 * and stores the result in one field; a key left out keeps the field's default. Each bad key or
 * value throws std::runtime_error with a "faults.<key>: " prefix, and ParseFaults turns that, or a
 * JSON syntax error, into false and a message.
 */
#include "Faults.h"

#include "FaultsJson.h"

#include "ZemGenTL/ZemGenTL.h"

#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace ZemSim {
namespace {

using nlohmann::json;

// Names are stored without the GC_ERR_ prefix; ParseErrorCode strips the prefix before the lookup,
// so "IO" and "GC_ERR_IO" both match.
const std::pair<const char*, int32_t> kCodes[] = {
    {"ERROR", GenTL::GC_ERR_ERROR},
    {"NOT_INITIALIZED", GenTL::GC_ERR_NOT_INITIALIZED},
    {"NOT_IMPLEMENTED", GenTL::GC_ERR_NOT_IMPLEMENTED},
    {"RESOURCE_IN_USE", GenTL::GC_ERR_RESOURCE_IN_USE},
    {"ACCESS_DENIED", GenTL::GC_ERR_ACCESS_DENIED},
    {"INVALID_HANDLE", GenTL::GC_ERR_INVALID_HANDLE},
    {"INVALID_ID", GenTL::GC_ERR_INVALID_ID},
    {"NO_DATA", GenTL::GC_ERR_NO_DATA},
    {"INVALID_PARAMETER", GenTL::GC_ERR_INVALID_PARAMETER},
    {"IO", GenTL::GC_ERR_IO},
    {"TIMEOUT", GenTL::GC_ERR_TIMEOUT},
    {"ABORT", GenTL::GC_ERR_ABORT},
    {"NOT_AVAILABLE", GenTL::GC_ERR_NOT_AVAILABLE},
    {"INVALID_ADDRESS", GenTL::GC_ERR_INVALID_ADDRESS},
    {"BUFFER_TOO_SMALL", GenTL::GC_ERR_BUFFER_TOO_SMALL},
    {"INVALID_INDEX", GenTL::GC_ERR_INVALID_INDEX},
    {"INVALID_VALUE", GenTL::GC_ERR_INVALID_VALUE},
    {"BUSY", GenTL::GC_ERR_BUSY},
};

// [[noreturn]] lets the parsers below end on a call to fail without a return statement after it.
[[noreturn]] void fail(const std::string& key, const std::string& what) {
    throw std::runtime_error("faults." + key + ": " + what);
}

// An integer is taken as the code itself, so a code absent from kCodes can still be given; a
// string goes through ParseErrorCode, and anything else fails.
int32_t code(const std::string& key, const json& v) {
    int32_t c = 0;
    if (v.is_number_integer())
        return v.get<int32_t>();
    if (!v.is_string() || !ParseErrorCode(v.get<std::string>(), &c))
        fail(key, "expected a GenTL error name such as \"IO\"");
    return c;
}

// Only JSON true and false are accepted; 0, 1 or the string "true" fail.
bool flag(const std::string& key, const json& v) {
    if (!v.is_boolean())
        fail(key, "expected true or false");
    return v.get<bool>();
}

// Floats and strings are refused; any range check beyond int64_t is left to the branch of the key
// that needs it.
int64_t number(const std::string& key, const json& v) {
    if (!v.is_number_integer())
        fail(key, "expected an integer");
    return v.get<int64_t>();
}

UrlFault urlFault(const json& v) {
    static const std::pair<const char*, UrlFault> names[] = {
        {"none", UrlFault::None},
        {"missing", UrlFault::Missing},
        {"oversized", UrlFault::Oversized},
        {"error", UrlFault::Error},
        {"secondSizeZero", UrlFault::SecondSizeZero},
        {"noLength", UrlFault::NoLength},
        {"fourSlashes", UrlFault::FourSlashes},
    };
    if (v.is_string())
        for (const auto& [name, value] : names)
            if (v.get<std::string>() == name)
                return value;
    // The message names the key "url", the only key parsed by this function.
    fail("url",
         "expected none, missing, oversized, error, secondSizeZero, noLength or fourSlashes");
}

ResetFault resetFault(const json& v) {
    if (v.is_string()) {
        const auto s = v.get<std::string>();
        if (s == "none")
            return ResetFault::None;
        if (s == "fails")
            return ResetFault::Fails;
        if (s == "neverReturns")
            return ResetFault::NeverReturns;
    }
    // As with url, the message names "reset", the only key parsed here.
    fail("reset", "expected none, fails or neverReturns");
}

// A quirk named by its one value: `expected` switches it on, "none" off.
bool quirk(const std::string& key, const json& v, const char* expected) {
    if (v.is_string()) {
        if (v.get<std::string>() == expected)
            return true;
        if (v.get<std::string>() == "none")
            return false;
    }
    fail(key, std::string("expected none or ") + expected);
}

} // namespace

bool ParseErrorCode(const std::string& name, int32_t* out) {
    std::string n = name;
    // rfind from position 0 only tests the start, so "GC_ERR_TIMEOUT" becomes "TIMEOUT" while a
    // name holding the prefix further in is left as is.
    if (n.rfind("GC_ERR_", 0) == 0)
        n = n.substr(7);
    for (const auto& [text, value] : kCodes)
        if (n == text) {
            *out = value;
            return true;
        }
    char* end = nullptr;
    // Anything else must be a whole decimal number: "-7" gives -7, "12x" stops at 'x' and fails,
    // and strtol skips leading spaces. An empty string leaves end at its terminator, which the
    // emptiness test rules out, so "GC_ERR_" alone fails too.
    const long v = std::strtol(n.c_str(), &end, 10);
    if (!n.empty() && *end == '\0') {
        *out = int32_t(v);
        return true;
    }
    return false;
}

Faults FaultsFromJson(const json& j) {
    if (!j.is_object())
        throw std::runtime_error("faults: expected an object");
    // Starts from a default Faults, so each call yields a complete set: faults not named in this
    // object are at their defaults, not kept from an earlier setting.
    Faults f;
    for (const auto& [key, v] : j.items()) {
        // Several keys differ from their fields: lastError, tlInfo, exclusive, urlInfo, devClose
        // and deviceInfo take a one-word quirk name or "none" and store a bool.
        if (key == "initLib")
            f.initLib = code(key, v);
        else if (key == "tlOpen")
            f.tlOpen = code(key, v);
        else if (key == "tlClose")
            f.tlClose = code(key, v);
        else if (key == "ifClose")
            f.ifClose = code(key, v);
        else if (key == "numChildren")
            f.numChildren = code(key, v);
        else if (key == "childIdIndex")
            f.childIdIndex = number(key, v);
        else if (key == "updateList")
            f.updateList = code(key, v);
        else if (key == "listChanged")
            f.listChanged = flag(key, v);
        else if (key == "openInterfaceNullHandle")
            f.openInterfaceNullHandle = flag(key, v);
        else if (key == "lastError")
            f.stickyLastError = quirk(key, v, "sticky");
        else if (key == "tlInfo")
            f.tlInfoMissing = quirk(key, v, "notImplemented");
        else if (key == "exclusive")
            f.exclusiveIgnored = quirk(key, v, "ignored");
        else if (key == "urlInfo")
            f.urlInfoUrlOnly = quirk(key, v, "urlOnly");
        else if (key == "devClose")
            f.devCloseMissing = quirk(key, v, "notImplemented");
        else if (key == "deviceInfo")
            f.deviceInfoDiffers = quirk(key, v, "differs");
        else if (key == "stringsWithoutNul")
            f.stringsWithoutNul = flag(key, v);
        else if (key == "intAsString")
            f.intAsString = flag(key, v);
        else if (key == "intWrongSize")
            f.intWrongSize = flag(key, v);
        else if (key == "hugeString")
            f.hugeString = flag(key, v);
        else if (key == "truncateStrings")
            f.truncateStrings = flag(key, v);
        else if (key == "openDevice")
            f.openDevice = code(key, v);
        else if (key == "openDeviceFrom") {
            const auto n = number(key, v);
            // Openings are counted from 1, so 0 and negative values are refused; larger values are
            // narrowed to uint32_t.
            if (n < 1)
                fail(key, "counts opens from 1");
            f.openDeviceFrom = uint32_t(n);
        } else if (key == "openDeviceNullHandle")
            f.openDeviceNullHandle = flag(key, v);
        else if (key == "getPort")
            f.getPort = code(key, v);
        else if (key == "url")
            f.url = urlFault(v);
        else if (key == "noVersionInfo")
            f.noVersionInfo = flag(key, v);
        else if (key == "noHashInfo")
            f.noHashInfo = flag(key, v);
        else if (key == "readTimeoutAt")
            f.readTimeoutAt = number(key, v);
        else if (key == "readErrorAt")
            f.readErrorAt = number(key, v);
        else if (key == "writeTimeoutAt")
            f.writeTimeoutAt = number(key, v);
        else if (key == "writeErrorAt")
            f.writeErrorAt = number(key, v);
        else if (key == "failAfterTransfers")
            f.failAfterTransfers = number(key, v);
        else if (key == "transferError")
            f.transferError = code(key, v);
        else if (key == "reset")
            f.reset = resetFault(v);
        else if (key == "fileOpen")
            f.fileOpen = flag(key, v);
        else if (key == "fileWrite")
            f.fileWrite = flag(key, v);
        else if (key == "fileClose")
            f.fileClose = flag(key, v);
        else if (key == "shortWrite") {
            const auto n = number(key, v);
            // shortWrite is refused below 0 and narrowed to uint32_t, while the *At keys and
            // failAfterTransfers above accept any integer, negative ones included.
            if (n < 0)
                fail(key, "must not be negative");
            f.shortWrite = uint32_t(n);
        } else
            fail(key, "unknown fault");
    }
    return f;
}

// The JSON parse sits inside the try too, so a syntax error and a bad fault both come back as
// false with the exception's text. *faults is assigned only after parsing fully succeeds, so on
// failure it keeps its old contents; error may be null.
bool ParseFaults(const std::string& text, Faults* faults, std::string* error) {
    try {
        *faults = FaultsFromJson(json::parse(text));
        return true;
    } catch (const std::exception& e) {
        if (error)
            *error = e.what();
        return false;
    }
}

} // namespace ZemSim
