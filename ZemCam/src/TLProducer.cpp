#include "TLProducer.h"

#include <dlfcn.h>

#include <vector>

#include "log.h"

namespace ZemCam {
namespace Lib {

namespace {

// One stub per slot, with the slot's signature: ignores its arguments and answers
// NOT_IMPLEMENTED.
template <typename Fn>
struct NotImplemented;

template <typename... Args>
struct NotImplemented<GenTL::GC_ERROR (*)(Args...)> {
    static GenTL::GC_ERROR Call(Args...) { return GenTL::GC_ERR_NOT_IMPLEMENTED; }
};

#define ZEM_TLPRODUCER_STUB(name)                                                                  \
    constexpr GenTL::P##name dmy_##name = &NotImplemented<GenTL::P##name>::Call;
ZEM_GENTL_ENTRY_POINTS(ZEM_TLPRODUCER_STUB)
#undef ZEM_TLPRODUCER_STUB

// How a string query treats a value longer than its limit.
struct StringRule {
    size_t limit;
    bool cut;       // ask for `limit` bytes; otherwise refuse the value
    bool checkType; // require the STRING data type
};
// GetInfo asks for at most 4096 bytes of a longer value.
constexpr StringRule kInfoString{4096, true, true};
// IDs and child information are read whole, but a size beyond 1 MiB is taken as a
// faulty producer rather than allocated.
constexpr StringRule kWholeString{1024 * 1024, false, true};
constexpr StringRule kChildId{1024 * 1024, false, false};

// Reads a string through `query(type, buffer, size)`, the two calls of GenTL's protocol.
template <typename Query>
int32_t queryString(Query query, std::string* out, const StringRule& rule) {
    GenTL::INFO_DATATYPE type = GenTL::INFO_DATATYPE_UNKNOWN;
    size_t size = 0;
    int32_t err = query(&type, nullptr, &size);
    if (err != GenTL::GC_ERR_SUCCESS) {
        out->clear();
        return err;
    }
    if ((rule.checkType && type != GenTL::INFO_DATATYPE_STRING) || size == 0) {
        out->clear();
        return GenTL::GC_ERR_SUCCESS;
    }
    if (size > rule.limit) {
        if (!rule.cut) {
            out->clear();
            return GenTL::GC_ERR_OUT_OF_MEMORY;
        }
        size = rule.limit;
    }
    std::vector<char> buffer(size, '\0');
    size_t bufferSize = size;
    err = query(&type, buffer.data(), &bufferSize);
    if (err != GenTL::GC_ERR_SUCCESS) {
        out->clear();
        return err;
    }
    // The producer may have filled the buffer without a terminator.
    buffer[size - 1] = '\0';
    out->assign(buffer.data());
    return GenTL::GC_ERR_SUCCESS;
}

// Reads a number of `sizeof(T)` bytes whose data type is `typeA` or `typeB`.
template <typename T, typename Query>
int32_t queryNumber(Query query, T* out, int32_t typeA, int32_t typeB) {
    *out = 0;
    GenTL::INFO_DATATYPE type = GenTL::INFO_DATATYPE_UNKNOWN;
    size_t size = 0;
    int32_t err = query(&type, nullptr, &size);
    if (err != GenTL::GC_ERR_SUCCESS) {
        return err;
    }
    if ((type != typeA && type != typeB) || size != sizeof(T)) {
        return GenTL::GC_ERR_SUCCESS;
    }
    T value = 0;
    err = query(&type, &value, &size);
    if (err != GenTL::GC_ERR_SUCCESS) {
        return err;
    }
    *out = value;
    return GenTL::GC_ERR_SUCCESS;
}

template <typename T>
constexpr int32_t typeA() {
    return sizeof(T) == 4 ? GenTL::INFO_DATATYPE_INT32 : GenTL::INFO_DATATYPE_INT64;
}
template <typename T>
constexpr int32_t typeB() {
    return sizeof(T) == 4 ? GenTL::INFO_DATATYPE_UINT32 : GenTL::INFO_DATATYPE_UINT64;
}

template <typename T>
int32_t getInfoNumber(const TLProducer::InfoFn& fn, void* handle, int32_t cmd, T* out) {
    if (!fn || !handle || !out) {
        if (out) {
            *out = 0;
        }
        return GenTL::GC_ERR_INVALID_PARAMETER;
    }
    auto query = [&](int32_t* type, void* buffer, size_t* size) {
        return fn(handle, cmd, type, buffer, size);
    };
    return queryNumber(query, out, typeA<T>(), typeB<T>());
}

template <typename T>
int32_t getChildInfoNumber(const TLProducer::ChildInfoFn& fn, void* handle,
                           const std::string& childID, int32_t cmd, T* out) {
    if (!fn || !handle || !out) {
        if (out) {
            *out = 0;
        }
        return GenTL::GC_ERR_INVALID_PARAMETER;
    }
    auto query = [&](int32_t* type, void* buffer, size_t* size) {
        return fn(handle, childID.c_str(), cmd, type, buffer, size);
    };
    return queryNumber(query, out, typeA<T>(), typeB<T>());
}

} // namespace

struct TLProducer::Library {
    void* handle = nullptr;
};

TLProducer::TLProducer(const char* path) : m_library(new Library) {
    BindStubs();
    // dlopen("") would hand back the program itself, which is no producer.
    if (!path || !*path) {
        return;
    }
    m_library->handle = dlopen(path, RTLD_LAZY);
    if (!m_library->handle) {
        return;
    }
// GCGetLastError itself is bound without an owner: asking for the reason of its own failure
// would recurse.
#define ZEM_TLPRODUCER_BIND(name)                                                                  \
    if (void* symbol = dlsym(m_library->handle, #name)) {                                          \
        name.Bind(reinterpret_cast<GenTL::P##name>(symbol), #name,                                 \
                  std::string(#name) == "GCGetLastError" ? nullptr : this);                        \
    }
    ZEM_GENTL_ENTRY_POINTS(ZEM_TLPRODUCER_BIND)
#undef ZEM_TLPRODUCER_BIND
}

TLProducer::~TLProducer() {
    Close();
}

bool TLProducer::IsOpened() const {
    return m_library->handle != nullptr;
}

void TLProducer::Close() {
    if (!m_library->handle) {
        return;
    }
    // No slot may point into the file once it is gone.
    BindStubs();
    dlclose(m_library->handle);
    m_library->handle = nullptr;
}

void TLProducer::BindStubs() {
#define ZEM_TLPRODUCER_UNBIND(name) name.Bind(dmy_##name, #name, nullptr);
    ZEM_GENTL_ENTRY_POINTS(ZEM_TLPRODUCER_UNBIND)
#undef ZEM_TLPRODUCER_UNBIND
}

int32_t TLProducer::GetInfo(const InfoFn& fn, void* handle, int32_t cmd, std::string* out) {
    if (!fn || !handle || !out) {
        if (out) {
            out->clear();
        }
        return GenTL::GC_ERR_INVALID_PARAMETER;
    }
    auto query = [&](int32_t* type, void* buffer, size_t* size) {
        return fn(handle, cmd, type, buffer, size);
    };
    return queryString(query, out, kInfoString);
}

int32_t TLProducer::GetInfo(const InfoFn& fn, void* handle, int32_t cmd, int32_t* out) {
    return getInfoNumber(fn, handle, cmd, out);
}

int32_t TLProducer::GetInfo(const InfoFn& fn, void* handle, int32_t cmd, uint32_t* out) {
    return getInfoNumber(fn, handle, cmd, out);
}

int32_t TLProducer::GetInfo(const InfoFn& fn, void* handle, int32_t cmd, uint64_t* out) {
    return getInfoNumber(fn, handle, cmd, out);
}

int32_t TLProducer::GetChildID(const ChildIdFn& fn, void* handle, int index, std::string* out) {
    if (!fn || !handle || !out || index < 0) {
        if (out) {
            out->clear();
        }
        return GenTL::GC_ERR_INVALID_PARAMETER;
    }
    // The ID functions tell no data type.
    auto query = [&](int32_t*, void* buffer, size_t* size) {
        return fn(handle, static_cast<uint32_t>(index), static_cast<char*>(buffer), size);
    };
    return queryString(query, out, kChildId);
}

int32_t TLProducer::GetChildInfo(const ChildInfoFn& fn, void* handle, const std::string& childID,
                                 int32_t cmd, std::string* out) {
    if (!fn || !handle || !out) {
        if (out) {
            out->clear();
        }
        return GenTL::GC_ERR_INVALID_PARAMETER;
    }
    auto query = [&](int32_t* type, void* buffer, size_t* size) {
        return fn(handle, childID.c_str(), cmd, type, buffer, size);
    };
    return queryString(query, out, kWholeString);
}

int32_t TLProducer::GetChildInfo(const ChildInfoFn& fn, void* handle, const std::string& childID,
                                 int32_t cmd, int32_t* out) {
    return getChildInfoNumber(fn, handle, childID, cmd, out);
}

int32_t TLProducer::GetChildInfo(const ChildInfoFn& fn, void* handle, const std::string& childID,
                                 int32_t cmd, uint32_t* out) {
    return getChildInfoNumber(fn, handle, childID, cmd, out);
}

int32_t TLProducer::GetChildInfo(const ChildInfoFn& fn, void* handle, const std::string& childID,
                                 int32_t cmd, uint64_t* out) {
    return getChildInfoNumber(fn, handle, childID, cmd, out);
}

void ReportFailedCall(const TLProducer& producer, const char* name, int32_t err) {
    // One call with a buffer of our own: some producers do not answer the size query, and
    // the call must clear the error whether or not the text is logged.
    GenTL::GC_ERROR code = GenTL::GC_ERR_SUCCESS;
    char text[1024] = {};
    size_t size = sizeof text;
    const int32_t asked = producer.GCGetLastError(&code, text, &size);
    text[sizeof text - 1] = '\0';
    if (asked == GenTL::GC_ERR_SUCCESS && text[0] != '\0') {
        ZEM_LOG(Debug, "GenTL " << name << " failed: " << GCErrorName(err) << " -- " << text);
    } else {
        ZEM_LOG(Debug, "GenTL " << name << " failed: " << GCErrorName(err));
    }
}

const char* GCErrorName(int code) {
    const char* name = GenTL::ErrorCodeName(code);
    return name ? name : "Unknown";
}

} // namespace Lib
} // namespace ZemCam
