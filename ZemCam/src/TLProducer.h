// The loaded GenTL producer: its 64 entry points in a table that is always callable and
// logs the producer's own reason for every failed call, the two-step information queries,
// and the printable names of GenTL error codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "ZemGenTL/ZemGenTL.h"

namespace ZemCam {
namespace Lib {

class TLProducer;

// Reports a failed call of entry point `name` (returned `err`) of `producer`: asks the
// producer's GCGetLastError and logs its text. Defined with TLProducer.
void ReportFailedCall(const TLProducer& producer, const char* name, int32_t err);

// One slot of the entry-point table: called like the function it holds. A failure of a
// bound producer function is followed by a GCGetLastError through the same table, always,
// so that a producer that keeps its last error set until it is read does not fail the
// calls that follow; the text is logged at Debug level. Slots built from a plain function
// (tests, stubs) and the GCGetLastError slot itself report nothing.
template <typename Fn>
class EntryPoint;

template <typename... Args>
class EntryPoint<GenTL::GC_ERROR (*)(Args...)> {
public:
    using Pointer = GenTL::GC_ERROR (*)(Args...);

    EntryPoint() = default;
    EntryPoint(std::nullptr_t) {}
    EntryPoint(Pointer fn) : m_fn(fn) {}

    // Binds `fn`; with an owner, failures are reported as calls of `name`.
    void Bind(Pointer fn, const char* name, const TLProducer* owner) {
        m_fn = fn;
        m_name = name;
        m_owner = owner;
    }

    GenTL::GC_ERROR operator()(Args... args) const {
        const GenTL::GC_ERROR err = m_fn(args...);
        if (err != GenTL::GC_ERR_SUCCESS && m_owner) {
            ReportFailedCall(*m_owner, m_name, err);
        }
        return err;
    }

    explicit operator bool() const { return m_fn != nullptr; }
    // The function called: the producer's own or a stub.
    Pointer Target() const { return m_fn; }

private:
    Pointer m_fn = nullptr;
    const char* m_name = "";
    const TLProducer* m_owner = nullptr;
};

// Loads a producer file (.cti) with dlopen and binds every GenTL entry point by name.
// A slot that the producer does not export, and every slot while nothing is loaded, is
// served by a stub (dmy_<name>) that answers GC_ERR_NOT_IMPLEMENTED, so callers never
// test a slot before calling it.
//
// The table is written only by the constructor and Close(); the owning transport calls
// Close() under its own lock once every module opened through the table is closed.
class TLProducer {
public:
    // Loads `path` (RTLD_LAZY) and binds the entry points in slot order. Never fails:
    // IsOpened() tells whether the file was loaded. A null or empty path loads nothing.
    explicit TLProducer(const char* path);
    // Calls Close().
    virtual ~TLProducer();
    TLProducer(const TLProducer&) = delete;
    TLProducer& operator=(const TLProducer&) = delete;

    // Whether a producer file is loaded.
    bool IsOpened() const;
    // Rebinds every slot to its stub, then unloads the file. Safe to call repeatedly.
    void Close();

    // The entry-point table, one slot per GenTL function in the standard's order
    // (GCGetInfo ... DSGetBufferSegmentInfo), called directly: producer->TLOpen(&h).
#define ZEM_TLPRODUCER_SLOT(name) EntryPoint<GenTL::P##name> name;
    ZEM_GENTL_ENTRY_POINTS(ZEM_TLPRODUCER_SLOT)
#undef ZEM_TLPRODUCER_SLOT

    // Info functions of the form of TLGetInfo, IFGetInfo and DevGetInfo.
    using InfoFn = EntryPoint<GenTL::PTLGetInfo>;
    // ID functions of the form of TLGetInterfaceID and IFGetDeviceID.
    using ChildIdFn = EntryPoint<GenTL::PTLGetInterfaceID>;
    // Child-info functions of the form of TLGetInterfaceInfo and IFGetDeviceInfo.
    using ChildInfoFn = EntryPoint<GenTL::PTLGetInterfaceInfo>;

    // The two-step information queries. Each returns the GenTL error code and always
    // leaves its output defined: an empty string or 0 on every failure. A null function,
    // handle or output gives GC_ERR_INVALID_PARAMETER. A value of another data type (or,
    // for numbers, another size) reads as empty or 0 with success.
    //
    // String values are read through a buffer of at most 4096 bytes and always end at
    // the buffer's last byte, so a value without its terminator is cut one byte short.
    static int32_t GetInfo(const InfoFn& fn, void* handle, int32_t cmd, std::string* out);
    // 32-bit values (data type INT32 or UINT32, size 4).
    static int32_t GetInfo(const InfoFn& fn, void* handle, int32_t cmd, int32_t* out);
    static int32_t GetInfo(const InfoFn& fn, void* handle, int32_t cmd, uint32_t* out);
    // 64-bit values (data type INT64 or UINT64, size 8).
    static int32_t GetInfo(const InfoFn& fn, void* handle, int32_t cmd, uint64_t* out);

    // The ID of child `index` (an interface or a device); a negative index gives
    // GC_ERR_INVALID_PARAMETER. Read whole, without the 4096-byte limit.
    static int32_t GetChildID(const ChildIdFn& fn, void* handle, int index, std::string* out);

    // Information about the child named `childID`, as GetInfo; strings are read whole.
    static int32_t GetChildInfo(const ChildInfoFn& fn, void* handle, const std::string& childID,
                                int32_t cmd, std::string* out);
    static int32_t GetChildInfo(const ChildInfoFn& fn, void* handle, const std::string& childID,
                                int32_t cmd, int32_t* out);
    static int32_t GetChildInfo(const ChildInfoFn& fn, void* handle, const std::string& childID,
                                int32_t cmd, uint32_t* out);
    static int32_t GetChildInfo(const ChildInfoFn& fn, void* handle, const std::string& childID,
                                int32_t cmd, uint64_t* out);

private:
    void BindStubs();

    // Holds the dlopen handle; null while nothing is loaded.
    struct Library;
    std::unique_ptr<Library> m_library;
};

// The name of a GenTL error code ("SUCCESS", "NOT_IMPLEMENTED", ...), "Unknown" for a
// code outside the standard's list. Static storage; never null.
const char* GCErrorName(int code);

} // namespace Lib
} // namespace ZemCam
