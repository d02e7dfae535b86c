// A camera's register space: registers at fixed addresses, each readable, writable or
// both, answering port transfers the way a device does. Unmapped addresses fail,
// read-only registers refuse writes, write-only registers refuse reads, and text
// registers are padded with NUL bytes.
#pragma once

#include "ZemGenTL/ZemGenTL.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ZemSim {

enum class Access { RO, WO, RW };

enum class RegisterKind {
    Value, // written whole: exactly its length at its address
    Text,  // written from its start, any length up to its own; the rest becomes NUL
    Bytes, // any part may be written
};

class RegisterSpace {
public:
    void add(uint64_t address, uint32_t length, Access access, RegisterKind kind);
    // Replaces the contents (and length) of a Bytes register.
    void replace(uint64_t address, std::vector<uint8_t> bytes);
    void clear() { regs_.clear(); }

    // Port transfers. A read may span adjacent registers; a write stays within one.
    GenTL::GC_ERROR read(uint64_t address, uint8_t* out, size_t size) const;
    GenTL::GC_ERROR write(uint64_t address, const uint8_t* data, size_t size);

    // Device-side access, ignoring the access mode.
    uint32_t u32(uint64_t address) const;
    void setU32(uint64_t address, uint32_t value);
    void setF32(uint64_t address, float value);
    void setF64(uint64_t address, double value);
    std::string text(uint64_t address) const;
    void setText(uint64_t address, const std::string& text);
    const std::vector<uint8_t>& bytes(uint64_t address) const;

private:
    struct Register {
        uint64_t address;
        Access access;
        RegisterKind kind;
        std::vector<uint8_t> data;
    };
    const Register* find(uint64_t address) const;
    Register* find(uint64_t address);
    Register& at(uint64_t address);
    const Register& at(uint64_t address) const;

    std::map<uint64_t, Register> regs_; // by start address
};

} // namespace ZemSim
