// Strings: a String holds its text or forwards to another node; a StringReg's text is its
// register's bytes up to the first NUL, written padded with NULs to the register's length.
// Other kinds read and write as strings through their string forms (Engine.cpp).
#include "Engine.h"

#include <GCBase/Exception.h>

#include <algorithm>
#include <cstring>

namespace GenApi_3_2 {
namespace detail {

std::string Engine::getString(Id id, bool ignoreCache) {
    Depth d(*this, id, Step::String);
    const Node& n = node(id);
    if (n.kind == Kind::String) {
        const Source& s = selectedSource(id, ignoreCache);
        if (s.isRef()) {
            return getString(s.ref, ignoreCache);
        }
        if (!s.present() || s.text >= m_s.strings.size()) {
            GCTHROW(RuntimeException, "String '%s' has no value", name(id).c_str());
        }
        return m_s.str(s.text);
    }
    if (n.kind == Kind::StringReg) {
        return readStringReg(id, ignoreCache);
    }
    return toString(id, ignoreCache);
}

void Engine::setString(Id id, const std::string& v, bool verify) {
    Depth d(*this, id, Step::SetString);
    const Node& n = node(id);
    if (n.kind == Kind::String) {
        Source& s = selectedSource(id, false);
        if (s.isRef()) {
            setString(s.ref, v, verify);
            return;
        }
        m_s.strings.push_back(v);
        s.type = Source::Type::Literal;
        s.text = static_cast<std::uint32_t>(m_s.strings.size() - 1);
        forgetMemo();
        invalidateClients(id);
        return;
    }
    if (n.kind == Kind::StringReg) {
        writeStringReg(id, v);
        return;
    }
    fromString(id, v, verify);
}

std::string Engine::readStringReg(Id id, bool ignoreCache) {
    std::int64_t len = bufferLength(id);
    if (len == 0) {
        return {}; // an empty text, which needs no transfer
    }
    std::string buf(static_cast<std::size_t>(len), '\0');
    readRegister(id, reinterpret_cast<std::uint8_t*>(buf.data()), len, ignoreCache);
    buf.resize(std::strlen(buf.c_str()));
    return buf;
}

void Engine::writeStringReg(Id id, const std::string& v) {
    std::int64_t len = registerLength(id);
    if (static_cast<std::int64_t>(v.size()) > len) {
        GCTHROW(OutOfRangeException, "StringReg '%s': the text of %zu bytes exceeds %lld",
                name(id).c_str(), v.size(), static_cast<long long>(len));
    }
    if (len == 0) {
        return; // the empty text it already holds
    }
    std::vector<std::uint8_t> buf(static_cast<std::size_t>(len), 0);
    std::copy(v.begin(), v.end(), buf.begin());
    writeRegister(id, buf.data(), len);
}

} // namespace detail
} // namespace GenApi_3_2
