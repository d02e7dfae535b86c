/*
 * Builds and reads zip archives wholly in memory with libzip, nests them into the two-level
 * update-file layout, and reads and writes whole files. MakeZip writes the entries into a growable
 * libzip buffer source and reads the finished archive back out with SourceBytes. ReadZip opens a
 * byte string as a read-only archive and expands each member. MakeGuf calls MakeZip twice: first
 * for the inner package.zip holding Control.xml and the payloads, then for the outer archive
 * holding that package and the optional signature. libzip failures become std::runtime_error
 * carrying libzip's message.
 */
#include "GufPack.h"

#include <zip.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

namespace zemguf {

namespace {

// Deleter for the unique_ptr that holds our own reference to the buffer source.
struct SourceFree {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};

// Turns a libzip error record into std::runtime_error, prefixed with what was being done.
[[noreturn]] void Fail(const std::string& what, zip_error_t* error) {
    std::string text = what + ": " + zip_error_strerror(error);
    throw std::runtime_error(text);
}

// Reads everything a (closed) writable buffer source holds.
std::string SourceBytes(zip_source_t* source) {
    // Reads in 64 KiB chunks until libzip returns 0; on a negative count the source is closed
    // before throwing so it is not left open.
    if (zip_source_open(source) < 0) {
        Fail("reopening the zip buffer", zip_source_error(source));
    }
    std::string bytes;
    char chunk[65536];
    for (;;) {
        zip_int64_t n = zip_source_read(source, chunk, sizeof(chunk));
        if (n < 0) {
            zip_source_close(source);
            Fail("reading the zip buffer", zip_source_error(source));
        }
        if (n == 0) {
            break;
        }
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    zip_source_close(source);
    return bytes;
}

} // namespace

std::string MakeZip(const std::vector<ZipEntry>& entries) {
    // The empty result is 4 signature bytes plus 18 zero bytes, 22 bytes in all.
    if (entries.empty()) {
        // libzip writes nothing for an empty archive; an empty archive is its end record.
        return std::string("PK\x05\x06", 4) + std::string(18, '\0');
    }
    zip_error_t error;
    zip_error_init(&error);
    // A growable buffer source that starts empty; zip_close later writes the whole archive into
    // it.
    std::unique_ptr<zip_source_t, SourceFree> buffer(
        zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!buffer) {
        Fail("creating a zip buffer", &error);
    }
    zip_t* archive = zip_open_from_source(buffer.get(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) {
        Fail("creating a zip archive", &error);
    }
    // The archive releases its reference on close; ours keeps the buffer for reading back.
    zip_source_keep(buffer.get());
    for (const ZipEntry& entry : entries) {
        // With freep 0 the entry's bytes are referenced, not copied, so entries must stay alive
        // until zip_close writes the archive.
        zip_source_t* data = zip_source_buffer(archive, entry.data.data(), entry.data.size(), 0);
        zip_int64_t index =
            data ? zip_file_add(archive, entry.name.c_str(), data, ZIP_FL_ENC_UTF_8) : -1;
        // zip_file_add takes the data source only on success, so a failed add frees it here and
        // discards the archive so nothing is written.
        if (index < 0) {
            if (data) {
                zip_source_free(data);
            }
            std::string text = "adding '" + entry.name + "': " + zip_strerror(archive);
            zip_discard(archive);
            throw std::runtime_error(text);
        }
        // Each entry is stored or deflated according to its flag, at libzip's default level (0).
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                 entry.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    }
    // zip_close is where the archive is written into the buffer; when it fails the handle stays
    // open and must be discarded.
    if (zip_close(archive) < 0) {
        std::string text = std::string("writing the zip archive: ") + zip_strerror(archive);
        zip_discard(archive);
        throw std::runtime_error(text);
    }
    return SourceBytes(buffer.get());
}

// The bytes are wrapped without copying, so they must outlive the archive, which owned discards on
// every exit; ZIP_CHECKCONS asks libzip for stricter consistency checks of the archive on open.
std::vector<ZipEntry> ReadZip(const std::string& bytes) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) {
        Fail("reading a zip archive", &error);
    }
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive) {
        // A failed open leaves the source with the caller, so it is freed here.
        zip_source_free(source);
        Fail("reading a zip archive", &error);
    }
    std::unique_ptr<zip_t, decltype(&zip_discard)> owned(archive, zip_discard);
    std::vector<ZipEntry> entries;
    zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_uint64_t index = static_cast<zip_uint64_t>(i);
        if (zip_stat_index(archive, index, 0, &stat) < 0) {
            throw std::runtime_error(std::string("reading a zip entry: ") + zip_strerror(archive));
        }
        // Any method other than stored counts as deflated, so passing these entries back to
        // MakeZip would deflate them.
        ZipEntry entry{stat.name, "", stat.comp_method != ZIP_CM_STORE};
        zip_file_t* file = zip_fopen_index(archive, index, 0);
        if (!file) {
            throw std::runtime_error("reading '" + entry.name + "': " + zip_strerror(archive));
        }
        char chunk[65536];
        zip_int64_t n = 0;
        // A negative count from zip_fread is a read error; its text is taken before zip_fclose
        // releases the file.
        while ((n = zip_fread(file, chunk, sizeof(chunk))) > 0) {
            entry.data.append(chunk, static_cast<std::size_t>(n));
        }
        std::string reason = n < 0 ? zip_file_strerror(file) : "";
        zip_fclose(file);
        if (n < 0) {
            throw std::runtime_error("reading '" + entry.name + "': " + reason);
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::string MakeGuf(const GufContents& contents) {
    // Control.xml comes first in the inner archive, followed by the payloads in the given order,
    // all deflated.
    std::vector<ZipEntry> inner{{"Control.xml", contents.controlXml, true}};
    for (const auto& [name, data] : contents.payloads) {
        inner.push_back(ZipEntry{name, data, true});
    }
    // package.zip is always the first outer member and is stored; the signature member follows
    // only when contents.signature is set.
    std::vector<ZipEntry> outer{{"package.zip", MakeZip(inner), false}};
    if (contents.signature) {
        outer.push_back(ZipEntry{"META-INF/signature.p7s", *contents.signature, false});
    }
    return MakeZip(outer);
}

// Reads in binary mode so no bytes are translated; only bad() counts as a read failure, since
// reaching the end of the file is expected.
std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot open '" + path + "'");
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        throw std::runtime_error("cannot read '" + path + "'");
    }
    return bytes;
}

// Truncates any existing file; open and write errors are checked once after close, which also
// flushes the buffered bytes.
void WriteWholeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write '" + path + "'");
    }
}

} // namespace zemguf
