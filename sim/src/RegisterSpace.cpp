/*
 * Keeps registers in a map keyed by start address and serves port transfers and device-side
 * accessors from it. Port transfers use find to locate the register that holds an address, and
 * they report problems as GenTL error codes. The device-side helpers need a register's exact start
 * address and reach it through at, which throws std::logic_error otherwise. Those helpers ignore
 * the access mode. Multi-byte numbers are laid out least significant byte first.
 */
#include "RegisterSpace.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace ZemSim {

using namespace GenTL;

void RegisterSpace::add(uint64_t address, uint32_t length, Access access, RegisterKind kind) {
    // Assigning through operator[] replaces any register that already starts at this address, and
    // the new register's contents start zeroed.
    regs_[address] = Register{address, access, kind, std::vector<uint8_t>(length, 0)};
}

void RegisterSpace::replace(uint64_t address, std::vector<uint8_t> bytes) {
    // Goes through at, so the address must be a register's exact start; the new vector sets the
    // length that later transfers see.
    at(address).data = std::move(bytes);
}

const RegisterSpace::Register* RegisterSpace::find(uint64_t address) const {
    // upper_bound yields the first register starting after address, and stepping back gives the
    // last one starting at or before it. That register holds the address only if the offset is
    // below its length. Example: a 4-byte register at 0x100 matches 0x103 but not 0x104, and a
    // zero-length register never matches.
    auto it = regs_.upper_bound(address);
    if (it == regs_.begin())
        return nullptr;
    --it;
    const auto& r = it->second;
    return address - r.address < r.data.size() ? &r : nullptr;
}

RegisterSpace::Register* RegisterSpace::find(uint64_t address) {
    return const_cast<Register*>(static_cast<const RegisterSpace*>(this)->find(address));
}

RegisterSpace::Register& RegisterSpace::at(uint64_t address) {
    auto it = regs_.find(address);
    if (it == regs_.end())
        throw std::logic_error("no register at this address");
    return it->second;
}

const RegisterSpace::Register& RegisterSpace::at(uint64_t address) const {
    return const_cast<RegisterSpace*>(this)->at(address);
}

GC_ERROR RegisterSpace::read(uint64_t address, uint8_t* out, size_t size) const {
    // A zero-length read succeeds even at an unmapped address.
    if (size == 0)
        return GC_ERR_SUCCESS;
    // Rejects ranges that wrap past the end of the 64-bit address space, since those would make
    // the loops below end early.
    if (address + size < address)
        return GC_ERR_INVALID_ADDRESS;
    // Check the whole range first, so that a failed read leaves the buffer untouched.
    for (uint64_t at = address; at < address + size;) {
        const Register* r = find(at);
        if (r == nullptr)
            return GC_ERR_INVALID_ADDRESS;
        if (r->access == Access::WO)
            return GC_ERR_ACCESS_DENIED;
        // Jumps to the end of this register, so a gap between two registers fails at the next
        // find.
        at = r->address + r->data.size();
    }
    for (uint64_t at = address; at < address + size;) {
        const Register* r = find(at);
        const size_t offset = at - r->address;
        // Copies the rest of this register or the rest of the request, whichever is shorter.
        // Example: with 4-byte registers at 0x10 and 0x14, reading 4 bytes at 0x12 takes 2 bytes
        // from the first register and then 2 from the second.
        const size_t n = std::min<uint64_t>(r->data.size() - offset, address + size - at);
        std::memcpy(out + (at - address), r->data.data() + offset, n);
        at += n;
    }
    return GC_ERR_SUCCESS;
}

GC_ERROR RegisterSpace::write(uint64_t address, const uint8_t* data, size_t size) {
    Register* r = find(address);
    if (r == nullptr)
        return GC_ERR_INVALID_ADDRESS;
    if (r->access == Access::RO)
        return GC_ERR_ACCESS_DENIED;
    const size_t offset = address - r->address;
    // A write may not run into the next register; it fails as an unmapped address instead.
    if (size > r->data.size() - offset)
        return GC_ERR_INVALID_ADDRESS;
    switch (r->kind) {
    case RegisterKind::Value:
        if (offset != 0 || size != r->data.size())
            return GC_ERR_INVALID_PARAMETER;
        break;
    case RegisterKind::Text:
        if (offset != 0)
            return GC_ERR_INVALID_ADDRESS;
        // Bytes past the written length are cleared before the copy. Writing 3 bytes to a 16-byte
        // register leaves 13 NULs, and an empty write clears the whole register.
        std::fill(r->data.begin() + size, r->data.end(), 0);
        break;
    case RegisterKind::Bytes:
        break;
    }
    if (size > 0)
        std::memcpy(r->data.data() + offset, data, size);
    return GC_ERR_SUCCESS;
}

uint32_t RegisterSpace::u32(uint64_t address) const {
    const auto& d = at(address).data;
    uint32_t v = 0;
    // Builds the value from up to four bytes, least significant first. A 2-byte register holding
    // 01 02 reads as 0x0201.
    for (size_t i = 0; i < 4 && i < d.size(); ++i)
        v |= uint32_t(d[i]) << (8 * i);
    return v;
}

void RegisterSpace::setU32(uint64_t address, uint32_t value) {
    auto& d = at(address).data;
    for (size_t i = 0; i < 4 && i < d.size(); ++i)
        d[i] = uint8_t(value >> (8 * i));
}

void RegisterSpace::setF32(uint64_t address, float value) {
    auto& d = at(address).data;
    // A register of any other length is left as it is, and no error is reported.
    if (d.size() == sizeof value)
        std::memcpy(d.data(), &value, sizeof value); // x86-64 is little-endian like the port
}

void RegisterSpace::setF64(uint64_t address, double value) {
    auto& d = at(address).data;
    if (d.size() == sizeof value)
        std::memcpy(d.data(), &value, sizeof value);
}

std::string RegisterSpace::text(uint64_t address) const {
    const auto& d = at(address).data;
    // Stops at the first NUL, or takes the whole register when there is none.
    const auto end = std::find(d.begin(), d.end(), 0);
    return std::string(d.begin(), end);
}

void RegisterSpace::setText(uint64_t address, const std::string& value) {
    auto& d = at(address).data;
    std::fill(d.begin(), d.end(), 0);
    // A text may fill the whole register: a user ID written that way survives a restart.
    std::memcpy(d.data(), value.data(), std::min(value.size(), d.size()));
}

const std::vector<uint8_t>& RegisterSpace::bytes(uint64_t address) const {
    return at(address).data;
}

} // namespace ZemSim
