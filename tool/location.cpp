#include "location.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

// Reads a base-10 integer at `text` (leading white space and a sign allowed). False when
// no digit was read or the number does not fit in 32 bits (it would otherwise name
// another device than the one written).
bool readNumber(const char* text, int* value, const char** end) {
    char* stop = nullptr;
    errno = 0;
    long long number = std::strtoll(text, &stop, 10);
    if (stop == text || errno == ERANGE || number < INT_MIN || number > INT_MAX) {
        return false;
    }
    *value = static_cast<int>(number);
    *end = stop;
    return true;
}

} // namespace

bool ParseLocation(const char* text, int* interfaceNo, int* deviceNo) {
    if (!text || !interfaceNo || !deviceNo) {
        return false;
    }
    int first = 0;
    const char* rest = nullptr;
    if (!readNumber(text, &first, &rest)) {
        return false;
    }
    if (*rest == '\0') {
        *interfaceNo = 0;
        *deviceNo = first;
        return true;
    }
    if (rest[0] != ':' || rest[1] == '\0') {
        return false;
    }
    int second = 0;
    const char* end = nullptr;
    if (!readNumber(rest + 1, &second, &end) || *end != '\0') {
        return false;
    }
    *interfaceNo = first;
    *deviceNo = second;
    return true;
}

std::string GetLocationStr(int interfaceNo, int deviceNo) {
    try {
        return "[Dev " + std::to_string(interfaceNo) + ":" + std::to_string(deviceNo) + "]";
    } catch (...) {
        return "[Dev ??:??]";
    }
}

std::string GetIndexStr(int index) {
    try {
        return "[Index " + std::to_string(index) + "]";
    } catch (...) {
        return "[Index ??]";
    }
}
