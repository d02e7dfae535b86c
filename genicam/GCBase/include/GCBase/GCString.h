// The string type of the GenICam layer's interfaces.
#pragma once

#include "GCBase/GCBaseExport.h"

#include <cstddef>
#include <ostream>
#include <string>

namespace GenICam_3_2 {

// A string value that converts to and from const char*. A null pointer reads as "".
class GCBASE_API gcstring {
public:
    // Same value as std::string::npos, so find results can be compared with either constant.
    static constexpr std::size_t npos = std::string::npos;

    gcstring() = default;
    gcstring(const char* text) : m_text(text ? text : "") {}
    // With a null pointer the length is ignored and nothing is read, giving "".
    gcstring(const char* text, std::size_t length) : m_text(text ? text : "", text ? length : 0) {}
    gcstring(const std::string& text) : m_text(text) {}
    gcstring(std::string&& text) : m_text(std::move(text)) {}

    // The pointer stays valid only while this gcstring lives unchanged, as with
    // std::string::c_str.
    operator const char*() const { return m_text.c_str(); }
    const char* c_str() const { return m_text.c_str(); }
    const std::string& str() const { return m_text; }

    std::size_t size() const { return m_text.size(); }
    std::size_t length() const { return m_text.size(); }
    bool empty() const { return m_text.empty(); }
    // Returns npos when the text is absent at or after pos.
    std::size_t find(const gcstring& what, std::size_t pos = 0) const {
        return m_text.find(what.m_text, pos);
    }
    // As with std::string, a pos beyond size() raises std::out_of_range.
    gcstring substr(std::size_t pos, std::size_t count = npos) const {
        return gcstring(m_text.substr(pos, count));
    }

    gcstring& operator+=(const gcstring& other) {
        m_text += other.m_text;
        return *this;
    }
    // A null pointer appends nothing.
    gcstring& operator+=(const char* other) {
        m_text += other ? other : "";
        return *this;
    }

    // The left operand is taken by value, so the copy is extended and returned.
    friend gcstring operator+(gcstring a, const gcstring& b) { return a += b; }
    friend gcstring operator+(gcstring a, const char* b) { return a += b; }
    friend bool operator==(const gcstring& a, const gcstring& b) { return a.m_text == b.m_text; }
    friend bool operator!=(const gcstring& a, const gcstring& b) { return a.m_text != b.m_text; }
    // Compares a null pointer as "", so a gcstring("") equals nullptr.
    friend bool operator==(const gcstring& a, const char* b) { return a.m_text == (b ? b : ""); }
    friend bool operator!=(const gcstring& a, const char* b) { return !(a == b); }
    // Plain std::string ordering, so gcstring can serve as a std::set or std::map key.
    friend bool operator<(const gcstring& a, const gcstring& b) { return a.m_text < b.m_text; }
    friend std::ostream& operator<<(std::ostream& os, const gcstring& s) { return os << s.m_text; }

private:
    std::string m_text;
};

} // namespace GenICam_3_2

namespace GenICam = GenICam_3_2;
