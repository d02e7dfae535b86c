// Registers and ports: a register's address (its terms added up) and length, transfers
// through its port with the node's caching mode, the raw integer a register holds in its
// endianness, and the hexadecimal string form of a Register. Ports are connected by the
// node map (NodeMapImpl.cpp).
#include "Engine.h"

#include "Text.h"

#include <GCBase/Exception.h>

#include <cstring>

namespace GenApi_3_2 {
namespace detail {
namespace {

// Both helpers are [[noreturn]], so callers need no return path after calling them.
[[noreturn]] void badTransfer(const std::string& name, std::int64_t len) {
    GCTHROW(RuntimeException, "Node '%s': a transfer of %lld bytes is not possible", name.c_str(),
            static_cast<long long>(len));
}

[[noreturn]] void badIntegerLength(const std::string& name, std::int64_t len) {
    GCTHROW(RuntimeException, "Register '%s' has length %lld; integers take 1 to 8 bytes",
            name.c_str(), static_cast<long long>(len));
}

} // namespace

// The length may be a literal or another node's value. Its range is checked by each user: readRaw
// requires 1 to 8 and bufferLength 0 to 2^24.
std::int64_t Engine::registerLength(Id id) {
    const RegisterRecord& r = m_s.registerOf(node(id));
    if (!r.length.present()) {
        GCTHROW(RuntimeException, "Register '%s' has no Length", name(id).c_str());
    }
    return sourceInt(r.length, false);
}

// Every address term is added in order, using unsigned arithmetic so that overflow wraps instead
// of being undefined; with no terms the address is 0. Example: Address 0x1000 plus pIndex = 3 with
// no Offset on a 4-byte register gives 0x1000 + 3 * 4 = 0x100C.
std::int64_t Engine::registerAddress(Id id) {
    Depth d(*this, id, Step::Address);
    const RegisterRecord& r = m_s.registerOf(node(id));
    std::uint64_t address = 0;
    for (const AddressTerm& t : r.address) {
        switch (t.type) {
        case AddressTerm::Type::Literal:
            address += static_cast<std::uint64_t>(t.literal);
            break;
        case AddressTerm::Type::Ref:
            address += static_cast<std::uint64_t>(getInt(t.ref, false));
            break;
        case AddressTerm::Type::Index: {
            std::int64_t offset =
                t.offset.present() ? sourceInt(t.offset, false) : registerLength(id);
            address += static_cast<std::uint64_t>(getInt(t.ref, false)) *
                       static_cast<std::uint64_t>(offset);
            break;
        }
        // The term holds the number that CompileFormula returned, and it is evaluated here in
        // integer form.
        case AddressTerm::Type::Formula:
            address += static_cast<std::uint64_t>(
                evalInt(static_cast<std::int32_t>(t.formula), false, nullptr));
            break;
        }
    }
    return static_cast<std::int64_t>(address);
}

// Throws AccessException both when the register names no port and when the named port has no
// connection; in the first case the message shows an empty port name.
IPort* Engine::connectedPort(Id id, const RegisterRecord& r) const {
    IPort* port = r.port == kNone ? nullptr : m_ports[r.port];
    if (port == nullptr) {
        GCTHROW(AccessException, "Node '%s': port '%s' is not connected", name(id).c_str(),
                r.port == kNone ? "" : name(r.port).c_str());
    }
    return port;
}

void Engine::readRegister(Id id, std::uint8_t* buf, std::int64_t len, bool ignoreCache) {
    const Node& n = node(id);
    if (len < 1) {
        badTransfer(name(id), len);
    }
    std::int64_t address = registerAddress(id);
    Cache& c = m_cache[id];
    // The cache serves a read only when caching is on, the caller allows it, and the cached bytes
    // came from the same address with the same length. Example: bytes cached at 0x100C do not
    // serve a read at 0x1010 after the index changes.
    if (n.caching != NoCache && !ignoreCache && c.valid && c.address == address &&
        static_cast<std::int64_t>(c.bytes.size()) == len) {
        std::memcpy(buf, c.bytes.data(), static_cast<std::size_t>(len));
        return;
    }
    IPort* port = connectedPort(id, m_s.registerOf(n));
    port->Read(buf, address, len);
    // Every port read that returns refreshes the cache in any mode other than NoCache. If Read
    // throws, the old entry is left as it was.
    if (n.caching != NoCache) {
        c.bytes.assign(buf, buf + len);
        c.address = address;
        c.valid = true;
        c.age = 0;
    }
}

void Engine::writeRegister(Id id, const std::uint8_t* buf, std::int64_t len) {
    const Node& n = node(id);
    if (len < 1) {
        badTransfer(name(id), len);
    }
    std::int64_t address = registerAddress(id);
    IPort* port = connectedPort(id, m_s.registerOf(n));
    Cache& c = m_cache[id];
    // The cache and memos are dropped before the port write, so a Write that throws leaves no
    // stale value behind.
    c.valid = false;
    forgetMemo();
    port->Write(buf, address, len);
    // Only a full-length WriteThrough write refills the cache. A shorter write, such as
    // registerFromText with fewer bytes, leaves the cache invalid, so the next read goes to the
    // port.
    if (n.caching == WriteThrough && len == registerLength(id)) {
        c.bytes.assign(buf, buf + len);
        c.address = address;
        c.valid = true;
        c.age = 0;
    }
    invalidateClients(id);
}

// The byte order of the register's bytes as they arrive: its own, unless its port swaps it
// (SwapEndianess: a bridge between host and device that reverses every value).
bool Engine::arrivesLittleEndian(Id id) const {
    const RegisterRecord& r = m_s.registerOf(node(id));
    const bool swapped = r.port != kNone && (node(r.port).portFlags & kSwapEndianess) != 0;
    // A swapping port flips the register's declared order. Example: a big-endian register behind a
    // SwapEndianess port arrives little-endian.
    return r.littleEndian != swapped;
}

// The register's bytes as an unsigned number, in the register's byte order.
std::uint64_t Engine::readRaw(Id id, bool ignoreCache) {
    const bool littleEndian = arrivesLittleEndian(id);
    std::int64_t len = registerLength(id);
    if (len < 1 || len > 8) {
        badIntegerLength(name(id), len);
    }
    std::uint8_t b[8] = {};
    readRegister(id, b, len, ignoreCache);
    std::uint64_t raw = 0;
    // Bytes are gathered most significant first, so little-endian data is walked from its end.
    // Example: bytes 34 12 give 0x1234 when little-endian and 0x3412 when big-endian.
    for (std::int64_t i = 0; i < len; ++i) {
        std::uint8_t byte = littleEndian ? b[len - 1 - i] : b[i];
        raw = raw << 8 | byte;
    }
    return raw;
}

void Engine::writeRaw(Id id, std::uint64_t raw) {
    const bool littleEndian = arrivesLittleEndian(id);
    std::int64_t len = registerLength(id);
    if (len < 1 || len > 8) {
        badIntegerLength(name(id), len);
    }
    std::uint8_t b[8] = {};
    // Byte i is the i-th least significant byte of raw. It goes to index i when little-endian and
    // is mirrored otherwise, which is the inverse of readRaw; bits above len bytes are dropped.
    for (std::int64_t i = 0; i < len; ++i) {
        std::uint8_t byte = static_cast<std::uint8_t>(raw >> (8 * i));
        b[littleEndian ? i : len - 1 - i] = byte;
    }
    writeRegister(id, b, len);
}

// The register's length, checked before its whole content is read into a buffer.
std::int64_t Engine::bufferLength(Id id) {
    std::int64_t len = registerLength(id);
    // The 1 << 24 byte cap bounds the buffers that registerText and readStringReg allocate, and
    // zero is allowed.
    if (len < 0 || len > (1 << 24)) {
        GCTHROW(RuntimeException, "%s '%s' has an invalid length %lld", KindName(node(id).kind),
                name(id).c_str(), static_cast<long long>(len));
    }
    return len;
}

// "0x" followed by the register's bytes in hexadecimal.
std::string Engine::registerText(Id id, bool ignoreCache) {
    std::int64_t len = bufferLength(id);
    std::vector<std::uint8_t> buf(static_cast<std::size_t>(len));
    readRegister(id, buf.data(), len, ignoreCache);
    // Each byte gives two lowercase digits, high nibble first. Example: bytes 0A FF give "0x0aff",
    // and a zero-length register gives "0x".
    static const char digits[] = "0123456789abcdef";
    std::string out = "0x";
    for (std::uint8_t b : buf) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

void Engine::registerFromText(Id id, std::string_view t, const std::string& text) {
    // The text must start with 0x or 0X and have an even total length, so the digits come in whole
    // byte pairs.
    if (t.size() < 2 || t[0] != '0' || (t[1] != 'x' && t[1] != 'X') || t.size() % 2 != 0) {
        invalidText(id, text);
    }
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 2; i + 1 < t.size(); i += 2) {
        std::int64_t b = 0;
        // A pair that does not parse as hexadecimal rejects the whole text.
        if (!ParseInt64(std::string("0x") + std::string(t.substr(i, 2)), b)) {
            invalidText(id, text);
        }
        bytes.push_back(static_cast<std::uint8_t>(b));
    }
    // Fewer bytes than the register length are written as a shorter transfer from its address, and
    // more are rejected. A bare "0x" yields no bytes, which writeRegister rejects as a zero-length
    // transfer.
    if (static_cast<std::int64_t>(bytes.size()) > registerLength(id)) {
        invalidText(id, text);
    }
    writeRegister(id, bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

} // namespace detail
} // namespace GenApi_3_2
