/*
 * Answers each port information command from a PortFacts table and leaves value faults and
 * delivery to the caller. Transport type and byte order come from code, not from the facts, so
 * every port answers them alike.
 */
#include "PortInfo.h"

namespace ZemSim {

using namespace GenTL;

GC_ERROR PortInfo(const PortFacts& port, PORT_INFO_CMD cmd, InfoValue* out) {
    switch (cmd) {
    case PORT_INFO_ID:
        *out = TextInfo(port.id);
        break;
    case PORT_INFO_VENDOR:
        *out = TextInfo(port.vendor);
        break;
    case PORT_INFO_MODEL:
        *out = TextInfo(port.model);
        break;
    // Every port reports TLTypeCXPName as transport type and little-endian byte order, whatever
    // its facts hold.
    case PORT_INFO_TLTYPE:
        *out = TextInfo(TLTypeCXPName);
        break;
    case PORT_INFO_MODULE:
        *out = TextInfo(port.module);
        break;
    case PORT_INFO_LITTLE_ENDIAN:
        *out = BoolInfo(true);
        break;
    case PORT_INFO_BIG_ENDIAN:
        *out = BoolInfo(false);
        break;
    case PORT_INFO_ACCESS_READ:
        *out = BoolInfo(port.readable);
        break;
    case PORT_INFO_ACCESS_WRITE:
        *out = BoolInfo(port.writable);
        break;
    case PORT_INFO_ACCESS_NA:
        *out = BoolInfo(port.notAvailable);
        break;
    case PORT_INFO_ACCESS_NI:
        *out = BoolInfo(port.notImplemented);
        break;
    case PORT_INFO_VERSION:
        *out = TextInfo(port.version);
        break;
    case PORT_INFO_PORTNAME:
        *out = TextInfo(port.portName);
        break;
    // Any command not listed gives NOT_IMPLEMENTED and leaves *out unchanged.
    default:
        return GC_ERR_NOT_IMPLEMENTED;
    }
    return GC_ERR_SUCCESS;
}

} // namespace ZemSim
