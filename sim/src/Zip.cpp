#include "Zip.h"

#include <zip.h>

#include <memory>
#include <stdexcept>

namespace ZemSim {
namespace {

struct SourceFree {
    void operator()(zip_source_t* s) const { zip_source_free(s); }
};
using SourcePtr = std::unique_ptr<zip_source_t, SourceFree>;

constexpr time_t kFixedTime = 1577836800; // 2020-01-01 00:00:00 UTC

[[noreturn]] void fail(const char* what) {
    throw std::runtime_error(std::string("zip: ") + what);
}

} // namespace

std::vector<uint8_t> ZipSingleFile(const std::string& name, const std::vector<uint8_t>& content) {
    zip_error_t error;
    zip_error_init(&error);
    // The archive is written into this in-memory source; we keep a reference so that
    // it survives zip_close and can be read back.
    SourcePtr target(zip_source_buffer_create(nullptr, 0, 0, &error));
    zip_error_fini(&error);
    if (!target)
        fail("cannot create a buffer");
    zip_source_keep(target.get());
    zip_error_init(&error);
    zip_t* archive = zip_open_from_source(target.get(), ZIP_TRUNCATE, &error);
    zip_error_fini(&error);
    if (archive == nullptr) {
        zip_source_free(target.get()); // the reference zip_open_from_source did not take
        fail("cannot open an archive");
    }
    zip_source_t* file = zip_source_buffer(archive, content.data(), content.size(), 0);
    const zip_int64_t index =
        file == nullptr ? -1 : zip_file_add(archive, name.c_str(), file, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        if (file != nullptr)
            zip_source_free(file);
        zip_discard(archive);
        fail("cannot add the file");
    }
    // A fixed time stamp keeps the archive, and so its SHA-1, the same from one build of
    // it to the next: a camera's stored description does not change when it restarts.
    if (zip_file_set_mtime(archive, zip_uint64_t(index), kFixedTime, 0) < 0) {
        zip_discard(archive);
        fail("cannot set the time stamp");
    }
    if (zip_close(archive) < 0) {
        zip_discard(archive);
        fail("cannot write the archive");
    }
    zip_stat_t st;
    if (zip_source_stat(target.get(), &st) < 0 || zip_source_open(target.get()) < 0)
        fail("cannot read the archive back");
    std::vector<uint8_t> out(st.size);
    const auto n = zip_source_read(target.get(), out.data(), out.size());
    zip_source_close(target.get());
    if (n < 0 || zip_uint64_t(n) != st.size)
        fail("short read of the archive");
    return out;
}

} // namespace ZemSim
