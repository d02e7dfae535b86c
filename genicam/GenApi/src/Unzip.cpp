/*
 * Extracts the sole member of a zip archive held in memory using libzip, reading it in 64 KiB
 * chunks into a string capped at kMaxUnzippedSize. Once the archive is open, its handle and the
 * member's are owned by unique_ptr deleters, so the throws after that point release them.
 */
#include "Unzip.h"

#include <GCBase/Exception.h>

#include <memory>
#include <zip.h>

namespace GenApi_3_2 {
namespace detail {
namespace {

struct ArchiveCloser {
    // zip_discard closes the archive without writing anything back, which fits one opened
    // read-only.
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct FileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// The message is copied into the string before zip_error_fini releases the error's resources.
std::string zipErrorText(zip_error_t* error) {
    std::string text = zip_error_strerror(error);
    zip_error_fini(error);
    return text;
}

} // namespace

std::string UnzipSingleMember(const void* data, std::size_t size) {
    if (data == nullptr || size == 0) {
        GCTHROW(InvalidArgumentException, "Zipped description is empty");
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(data, size, 0, &error);
    if (source == nullptr) {
        GCTHROW(RuntimeException, "Zipped description: %s", zipErrorText(&error).c_str());
    }
    std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open_from_source(source, ZIP_RDONLY, &error));
    if (!archive) {
        // A failed open leaves the source with the caller, so it is freed here; after a successful
        // open the archive owns it.
        zip_source_free(source);
        GCTHROW(InvalidArgumentException, "Zipped description is not a readable zip archive: %s",
                zipErrorText(&error).c_str());
    }
    zip_error_fini(&error);
    zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count != 1) {
        GCTHROW(InvalidArgumentException,
                "Zipped description must hold exactly one member, it holds %lld",
                static_cast<long long>(count));
    }
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive.get(), 0, 0, &st) != 0) {
        GCTHROW(InvalidArgumentException, "Zipped description: %s", zip_strerror(archive.get()));
    }
    // The declared size gives an early refusal, but it comes from the archive and may be absent or
    // understated, so the read loop enforces the limit again.
    if ((st.valid & ZIP_STAT_SIZE) && st.size > kMaxUnzippedSize) {
        GCTHROW(InvalidArgumentException,
                "Zipped description expands to %llu bytes, more than the limit of %zu",
                static_cast<unsigned long long>(st.size), kMaxUnzippedSize);
    }
    std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(archive.get(), 0, 0));
    if (!file) {
        GCTHROW(InvalidArgumentException, "Zipped description: cannot open member '%s': %s",
                st.name ? st.name : "?", zip_strerror(archive.get()));
    }
    std::string out;
    // Reserves only when the size is known; otherwise the string grows as chunks arrive.
    out.reserve((st.valid & ZIP_STAT_SIZE) ? static_cast<std::size_t>(st.size) : 0);
    char buffer[65536];
    for (;;) {
        zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
        if (n < 0) {
            GCTHROW(InvalidArgumentException, "Zipped description is corrupt: %s",
                    zip_file_strerror(file.get()));
        }
        if (n == 0) {
            break;
        }
        // Checked before appending, so out never exceeds the limit: once 128 MiB have been read,
        // any further chunk throws.
        if (out.size() + static_cast<std::size_t>(n) > kMaxUnzippedSize) {
            GCTHROW(InvalidArgumentException,
                    "Zipped description expands beyond the limit of %zu bytes", kMaxUnzippedSize);
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
    // A member that reads back zero bytes is refused, like empty input.
    if (out.empty()) {
        GCTHROW(InvalidArgumentException, "Zipped description member '%s' is empty",
                st.name ? st.name : "?");
    }
    return out;
}

} // namespace detail
} // namespace GenApi_3_2
