// The producer loader: binding by name with stubs, unloading, the two-step queries and
// the error names.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "TLProducer.h"
#include "support.h"
#include "tempdir.h"

using ZemCam::Lib::GCErrorName;
using ZemCam::Lib::TLProducer;
using namespace transport_test;

namespace {

// The value that every stub answers, so a call through an unbound slot returns an error instead of
// jumping to nothing.
constexpr int32_t kNotImplemented = GenTL::GC_ERR_NOT_IMPLEMENTED;

// A text file, a missing file, an empty path and a null path all leave the producer unopened.
// Every call then reaches a stub answering not-implemented, and TLOpen leaves its output handle
// null.
TEST(TransportLoader, FilesThatAreNoProducerLeaveEveryStubInPlace) {
    zemtest::TempDir dir;
    const std::string text = dir.Write("text.cti", "not a shared object\n");
    const std::string missing = dir.File("missing.cti");
    const char* paths[] = {text.c_str(), missing.c_str(), "", nullptr};
    for (const char* path : paths) {
        TLProducer producer(path);
        EXPECT_FALSE(producer.IsOpened()) << (path ? path : "(null)");
        EXPECT_EQ(producer.GCInitLib(), kNotImplemented);
        void* handle = nullptr;
        EXPECT_EQ(producer.TLOpen(&handle), kNotImplemented);
        EXPECT_EQ(handle, nullptr);
    }
}

// The test opens its own handle to the same library. Because loading an already loaded shared
// object yields the same symbols, dlsym on that handle gives the address each bound slot must
// hold.
TEST(TransportLoader, BindsEveryExportedNameAndStubsTheRest) {
    for (const std::string& path : {PartialFakePath(), SimPath()}) {
        ProducerLibrary own(path);
        ASSERT_TRUE(own.Loaded()) << path << ": " << dlerror();
        TLProducer producer(path.c_str());
        ASSERT_TRUE(producer.IsOpened()) << path;
        int bound = 0;
// For each entry point: if the library exports the name, the slot's target must be that symbol,
// and `bound` counts it. If not, the slot must still hold a non-null target.
#define CHECK_SLOT(name)                                                                           \
    if (void* symbol = dlsym(own.Handle(), #name)) {                                               \
        EXPECT_EQ(reinterpret_cast<void*>(producer.name.Target()), symbol) << #name;               \
        ++bound;                                                                                   \
    } else {                                                                                       \
        EXPECT_NE(producer.name.Target(), nullptr) << #name;                                       \
    }
        // The macro expands CHECK_SLOT once per entry-point name, so every slot is checked without
        // listing the names here.
        ZEM_GENTL_ENTRY_POINTS(CHECK_SLOT)
#undef CHECK_SLOT
        if (path == SimPath()) {
            // `bound` counts each listed name the library exports, so this number fixes how many
            // of the listed entry points the simulated producer provides.
            EXPECT_EQ(bound, 64) << "the simulated producer exports every entry point";
        } else {
            // The partial fake lacks TLOpen, so that slot answers from its stub, while GCInitLib,
            // which it exports, reaches the fake and returns its default 0.
            void* handle = nullptr;
            EXPECT_EQ(producer.TLOpen(&handle), kNotImplemented) << "missing in the partial fake";
            EXPECT_EQ(producer.GCInitLib(), 0);
        }
    }
}

// The fake's counters are reset first so earlier tests do not count. After Close, GCInitLib and
// GCCloseLib both answer from stubs, and a second Close is allowed. The counters show that only
// the call made before Close reached the fake, and that GCCloseLib never did.
TEST(TransportLoader, CloseRebindsTheStubsAndIsRepeatable) {
    FakeControl fake;
    ASSERT_TRUE(fake.Loaded());
    fake.Reset();
    TLProducer producer(FakePath().c_str());
    ASSERT_TRUE(producer.IsOpened());
    EXPECT_EQ(producer.GCInitLib(), 0);
    producer.Close();
    EXPECT_FALSE(producer.IsOpened());
    EXPECT_EQ(producer.GCInitLib(), kNotImplemented);
    EXPECT_EQ(producer.GCCloseLib(), kNotImplemented);
    producer.Close();
    EXPECT_FALSE(producer.IsOpened());
    EXPECT_EQ(fake.Count("GCInitLib"), 1) << "only the call before Close reached the producer";
    EXPECT_EQ(fake.Count("GCCloseLib"), 0);
}

// After Close, no slot may hold an address inside the producer library and none may be null, so a
// call made after Close cannot jump into the library.
TEST(TransportLoader, NoSlotPointsIntoTheProducerAfterClose) {
    ProducerLibrary own(SimPath());
    ASSERT_TRUE(own.Loaded()) << dlerror();
    TLProducer producer(SimPath().c_str());
    ASSERT_TRUE(producer.IsOpened());
    producer.Close();
#define CHECK_SLOT(name)                                                                           \
    EXPECT_NE(reinterpret_cast<void*>(producer.name.Target()), dlsym(own.Handle(), #name))         \
        << #name;                                                                                  \
    EXPECT_NE(producer.name.Target(), nullptr) << #name;
    ZEM_GENTL_ENTRY_POINTS(CHECK_SLOT)
#undef CHECK_SLOT
}

// A scripted info value: what the first call reports and what the second one writes.
struct Value {
    // The size-asking call (null buffer) returns `firstErr`; the filling call returns `secondErr`.
    int32_t firstErr = 0;
    int32_t type = GenTL::INFO_DATATYPE_STRING;
    size_t size = 0;   // reported by the first call
    std::string bytes; // written by the second call (without a terminator of its own)
    int32_t secondErr = 0;
    bool fillShort = false; // a buffer shorter than `bytes` is filled instead of refused
};

// Global because the scripted producer functions are plain functions with no context; each case
// assigns it before its query.
Value g_value;
size_t g_secondSize = 0; // size the second call received

// Mimics the two-step info call. With no buffer it reports the type, the size and `firstErr`. With
// a buffer it records the offered size, returns `secondErr` if set, and refuses a short buffer
// unless `fillShort` is set. Otherwise it copies min(size, bytes) and writes back the copied
// count; for example, "abc\0" into 4 bytes copies 4.
int32_t answer(int32_t* type, void* buffer, size_t* size) {
    if (!buffer) {
        *type = g_value.type;
        *size = g_value.size;
        return g_value.firstErr;
    }
    // Recorded before any refusal, so a case can check the size the query offered even when the
    // second call fails, as the refused 4096 case does.
    g_secondSize = *size;
    if (g_value.secondErr) {
        return g_value.secondErr;
    }
    if (*size < g_value.bytes.size() && !g_value.fillShort) {
        return GenTL::GC_ERR_BUFFER_TOO_SMALL;
    }
    const size_t n = std::min(*size, g_value.bytes.size());
    std::memcpy(buffer, g_value.bytes.data(), n);
    *size = n;
    return 0;
}

int32_t infoFn(void*, int32_t, int32_t* type, void* buffer, size_t* size) {
    return answer(type, buffer, size);
}

int32_t childInfoFn(void*, const char* id, int32_t, int32_t* type, void* buffer, size_t* size) {
    // Only the id "child" is answered, so a query that passed on a wrong id would fail its case
    // with invalid ID.
    return std::strcmp(id, "child") == 0 ? answer(type, buffer, size) : GenTL::GC_ERR_INVALID_ID;
}

int32_t childIdFn(void*, uint32_t, char* buffer, size_t* size) {
    // Child IDs have no type, so the type that `answer` writes goes to this local and is dropped.
    int32_t type = 0;
    return answer(&type, buffer, size);
}

// The size counts the terminator: "abc" gives size 4 and bytes "abc\0".
Value text(const std::string& s) {
    Value v;
    v.size = s.size() + 1;
    v.bytes = s + '\0';
    return v;
}

// Stores n's raw bytes with size sizeof(T), while `type` may disagree with T. For example,
// number(UINT32, uint64_t(3)) gives type UINT32 with size 8.
template <typename T>
Value number(int32_t type, T n) {
    Value v;
    v.type = type;
    v.size = sizeof(T);
    v.bytes.assign(reinterpret_cast<const char*>(&n), sizeof(T));
    return v;
}

// Each case checks the error, the string (which must replace "stale") and, when nonzero, the size
// offered to the second call. An info query offers at most 4096 bytes: the 10000 reported bytes
// are refused, or, with `fillShort`, 4096 are copied, leaving 4095 'x'. Child info and child IDs
// get the full reported size (10001), but a size of 2^40 is refused with out-of-memory. The
// unterminated 5-byte "abcde" reads "abcd", so its last byte is lost.
TEST(TransportQuery, StringQueries) {
    int handleObject = 0;
    void* h = &handleObject;
    const std::string big(10000, 'x');
    Value unterminated;
    unterminated.size = 5;
    unterminated.bytes = "abcde";
    Value bigRefused = text(big);
    Value bigFilled = text(big);
    bigFilled.fillShort = true;
    Value firstFails = text("abc");
    firstFails.firstErr = GenTL::GC_ERR_NOT_AVAILABLE;
    Value secondFails = text("abc");
    secondFails.secondErr = GenTL::GC_ERR_IO;
    Value empty = text("");
    // text("") has size 1; forcing 0 makes the first call report nothing to read.
    empty.size = 0;
    Value huge = text("abc");
    // 2^40 bytes, a size the query must not try to allocate.
    huge.size = size_t(1) << 40;

    enum Query { Info, ChildInfo, ChildId };
    struct Case {
        const char* name;
        Query query;
        Value value;
        std::string expected;
        int32_t err;
        size_t secondSize; // 0: not checked
    };
    const Case cases[] = {
        {"plain value", Info, text("abc"), "abc", 0, 4},
        {"value of another type reads empty", Info, number(GenTL::INFO_DATATYPE_INT32, 7), "", 0,
         0},
        {"size 0 reads empty", Info, empty, "", 0, 0},
        {"first call fails", Info, firstFails, "", GenTL::GC_ERR_NOT_AVAILABLE, 0},
        {"second call fails", Info, secondFails, "", GenTL::GC_ERR_IO, 0},
        {"10000 bytes asked with 4096, refused", Info, bigRefused, "",
         GenTL::GC_ERR_BUFFER_TOO_SMALL, 4096},
        {"10000 bytes asked with 4096, filled", Info, bigFilled, std::string(4095, 'x'), 0, 4096},
        {"unterminated value", Info, unterminated, "abcd", 0, 5},
        {"child info is read whole", ChildInfo, text(big), big, 0, 10001},
        {"child info of another type", ChildInfo, number(GenTL::INFO_DATATYPE_UINT64, 1ull), "", 0,
         0},
        {"child info of absurd size is refused", ChildInfo, huge, "", GenTL::GC_ERR_OUT_OF_MEMORY,
         0},
        {"child ID", ChildId, text("CXP0-Dev1"), "CXP0-Dev1", 0, 10},
        {"child ID is read whole", ChildId, text(big), big, 0, 10001},
        {"unterminated child ID", ChildId, unterminated, "abcd", 0, 5},
        {"child ID whose second call fails", ChildId, secondFails, "", GenTL::GC_ERR_IO, 0},
    };
    for (const Case& c : cases) {
        g_value = c.value;
        g_secondSize = 0;
        // "stale" must be overwritten on every path, including failures, which all expect "".
        std::string out = "stale";
        int32_t err = -1;
        switch (c.query) {
        case Info:
            err = TLProducer::GetInfo(infoFn, h, 0, &out);
            break;
        case ChildInfo:
            err = TLProducer::GetChildInfo(childInfoFn, h, "child", 0, &out);
            break;
        case ChildId:
            err = TLProducer::GetChildID(childIdFn, h, 3, &out);
            break;
        }
        EXPECT_EQ(err, c.err) << c.name;
        EXPECT_EQ(out, c.expected) << c.name;
        if (c.secondSize) {
            EXPECT_EQ(g_secondSize, c.secondSize) << c.name;
        }
    }
}

// A negative child index, a null handle, a null function and a null output are each refused with
// invalid parameter. Wherever there is an output, it is cleared: the strings become empty and the
// number becomes 0.
TEST(TransportQuery, RefusedArgumentsClearTheOutput) {
    int handleObject = 0;
    void* h = &handleObject;
    g_value = text("abc");
    std::string out = "stale";
    EXPECT_EQ(TLProducer::GetChildID(childIdFn, h, -1, &out), GenTL::GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(out, "");
    out = "stale";
    EXPECT_EQ(TLProducer::GetInfo(infoFn, nullptr, 0, &out), GenTL::GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(out, "");
    out = "stale";
    EXPECT_EQ(TLProducer::GetInfo(nullptr, h, 0, &out), GenTL::GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(out, "");
    EXPECT_EQ(TLProducer::GetInfo(infoFn, h, 0, static_cast<std::string*>(nullptr)),
              GenTL::GC_ERR_INVALID_PARAMETER);
    uint64_t n = 99;
    EXPECT_EQ(TLProducer::GetChildInfo(childInfoFn, nullptr, "child", 0, &n),
              GenTL::GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(n, 0u);
}

// An integer query takes any integer type whose size matches its output: int32 and uint32 read as
// each other, as do int64 and uint64. A size mismatch or a string answer returns 0 with no error,
// and a failing call returns its error with 0. For example, UINT32 stored in 8 bytes reads as 0.
TEST(TransportQuery, NumberQueries) {
    int handleObject = 0;
    void* h = &handleObject;
    Value firstFails = number(GenTL::INFO_DATATYPE_INT32, int32_t(5));
    firstFails.firstErr = GenTL::GC_ERR_NOT_AVAILABLE;
    Value secondFails = number(GenTL::INFO_DATATYPE_UINT64, uint64_t(5));
    secondFails.secondErr = GenTL::GC_ERR_IO;

    enum Form { I32, U32, U64, ChildI32, ChildU64 };
    struct Case {
        const char* name;
        Form form;
        Value value;
        uint64_t expected; // compared after conversion to the form's type
        int32_t err;
    };
    const Case cases[] = {
        {"int32", I32, number(GenTL::INFO_DATATYPE_INT32, int32_t(-5)), uint64_t(-5), 0},
        {"int32 read as uint32", U32, number(GenTL::INFO_DATATYPE_INT32, int32_t(7)), 7, 0},
        {"uint32 read as int32", I32, number(GenTL::INFO_DATATYPE_UINT32, uint32_t(8)), 8, 0},
        {"uint64", U64, number(GenTL::INFO_DATATYPE_UINT64, uint64_t(1) << 40), uint64_t(1) << 40,
         0},
        {"int64 read as uint64", U64, number(GenTL::INFO_DATATYPE_INT64, int64_t(9)), 9, 0},
        {"integer answered as a string", I32, text("12"), 0, 0},
        {"32-bit query on a value of size 8", I32, number(GenTL::INFO_DATATYPE_INT64, int64_t(3)),
         0, 0},
        {"32-bit type with size 8", U32, number(GenTL::INFO_DATATYPE_UINT32, uint64_t(3)), 0, 0},
        {"64-bit query on a value of size 4", U64, number(GenTL::INFO_DATATYPE_UINT32, uint32_t(3)),
         0, 0},
        {"first call fails", I32, firstFails, 0, GenTL::GC_ERR_NOT_AVAILABLE},
        {"second call fails", U64, secondFails, 0, GenTL::GC_ERR_IO},
        {"child int32", ChildI32, number(GenTL::INFO_DATATYPE_INT32, int32_t(5)), 5, 0},
        {"child int32 answered as string", ChildI32, text("5"), 0, 0},
        {"child uint64", ChildU64, number(GenTL::INFO_DATATYPE_UINT64, uint64_t(1000000000000)),
         1000000000000, 0},
        {"child uint64 of size 4", ChildU64, number(GenTL::INFO_DATATYPE_UINT64, uint32_t(2)), 0,
         0},
    };
    for (const Case& c : cases) {
        g_value = c.value;
        // 99 in every output shows whether the query wrote it; each mismatch and failure case
        // expects 0.
        int32_t i32 = 99;
        uint32_t u32 = 99;
        uint64_t u64 = 99;
        int32_t err = -1;
        uint64_t got = 0;
        switch (c.form) {
        case I32:
            err = TLProducer::GetInfo(infoFn, h, 0, &i32);
            // Sign-extends through int64, so -5 compares equal to uint64_t(-5) in the table.
            got = uint64_t(int64_t(i32));
            break;
        case U32:
            err = TLProducer::GetInfo(infoFn, h, 0, &u32);
            got = u32;
            break;
        case U64:
            err = TLProducer::GetInfo(infoFn, h, 0, &u64);
            got = u64;
            break;
        case ChildI32:
            err = TLProducer::GetChildInfo(childInfoFn, h, "child", 0, &i32);
            got = uint64_t(int64_t(i32));
            break;
        case ChildU64:
            err = TLProducer::GetChildInfo(childInfoFn, h, "child", 0, &u64);
            got = u64;
            break;
        }
        EXPECT_EQ(err, c.err) << c.name;
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

// Codes from -1001 to -1023, as sampled here, and 0 map to names without a prefix. -1000 and -1024
// just outside that span, positive values and INT_MIN all map to "Unknown".
TEST(TransportQuery, ErrorNames) {
    const std::pair<int, const char*> cases[] = {
        {0, "SUCCESS"},
        {-1001, "ERROR"},
        {-1003, "NOT_IMPLEMENTED"},
        {-1009, "INVALID_PARAMETER"},
        {-1016, "BUFFER_TOO_SMALL"},
        {-1023, "AMBIGUOUS"},
        {-1000, "Unknown"},
        {-1024, "Unknown"},
        {-10000, "Unknown"},
        {5, "Unknown"},
        {INT_MIN, "Unknown"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(GCErrorName(c.first), c.second) << c.first;
    }
}

} // namespace
