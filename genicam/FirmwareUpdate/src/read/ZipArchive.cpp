/*
 * Wraps a libzip archive opened read-only from a path or from a memory buffer. Construction lists
 * the members once, and lookups and reads then work from that list. Name matching folds only ASCII
 * letters, which lets DuplicateName find names that differ only in case and lets Find prefer exact
 * names. Read streams a member in fixed chunks and enforces the byte limit on what actually comes
 * out, then compares the total with the declared size. ReadAll collects the same stream into a
 * vector. Destruction discards the handle without writing anything back.
 */
#include "read/ZipArchive.h"

#include "read/Limits.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unordered_set>

namespace GenApi_3_2::Guf {

namespace {

// Folds only A to Z, so bytes outside ASCII, such as parts of UTF-8 names, must match exactly.
char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Deleter for unique_ptr, so every return path in Read closes the opened member.
struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

} // namespace

bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
    // Folding never changes a byte count, so a length difference means no match.
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

bool StartsWithIgnoreCase(const std::string& text, const std::string& prefix) {
    // Example: text "META-INF/x" matches prefix "meta-inf/". A text shorter than the prefix
    // returns false before substr is called.
    return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

std::unique_ptr<ZipArchive> ZipArchive::OpenFile(const std::string& path, OpenError& error) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        // ENOENT and ENOTDIR mean the path does not exist. Any other stat failure, such as a
        // denied permission, is reported as NotZip.
        error = (errno == ENOENT || errno == ENOTDIR) ? OpenError::NotFound : OpenError::NotZip;
        return nullptr;
    }
    // An empty file is no zip archive, although libzip would take it for an empty one.
    if (!S_ISREG(info.st_mode) || info.st_size == 0) {
        error = OpenError::NotZip;
        return nullptr;
    }
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!archive) {
        // ZIP_ER_NOENT maps to NotFound, which covers a file removed between stat and zip_open.
        // Every other libzip error maps to NotZip.
        error = code == ZIP_ER_NOENT ? OpenError::NotFound : OpenError::NotZip;
        return nullptr;
    }
    error = OpenError::None;
    return std::unique_ptr<ZipArchive>(new ZipArchive(archive));
}

std::unique_ptr<ZipArchive> ZipArchive::OpenMemory(const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty()) {
        return nullptr;
    }
    zip_error_t error;
    zip_error_init(&error);
    // The flag 0 tells libzip not to free the buffer. The bytes stay owned by the caller and must
    // outlive the archive.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        return nullptr;
    }
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (!archive) {
        // The source is freed here only because opening failed. On success the archive owns it,
        // and zip_discard releases it.
        zip_source_free(source);
        return nullptr;
    }
    return std::unique_ptr<ZipArchive>(new ZipArchive(archive));
}

ZipArchive::ZipArchive(zip_t* archive) : m_archive(archive) {
    ListMembers();
}

ZipArchive::~ZipArchive() {
    zip_discard(m_archive);
}

void ZipArchive::ListMembers() {
    zip_int64_t count = zip_get_num_entries(m_archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // Entries that libzip cannot stat, or that have no name, are skipped. Members may then
        // hold fewer entries than the archive counts, and index keeps libzip's own index.
        if (zip_stat_index(m_archive, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !st.name) {
            continue;
        }
        ZipMember member;
        member.index = static_cast<std::uint64_t>(i);
        member.name = st.name;
        // A size the directory does not provide counts as 0, and Read then requires the expanded
        // data to be empty.
        member.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        member.compressedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
        // A member whose compression method is unknown is treated as stored.
        member.stored = !(st.valid & ZIP_STAT_COMP_METHOD) || st.comp_method == ZIP_CM_STORE;
        m_members.push_back(std::move(member));
    }
}

// Example: for members "Package.zip" and then "package.zip", both fold to the same key, and the
// later name, "package.zip", is returned.
std::optional<std::string> ZipArchive::DuplicateName() const {
    std::unordered_set<std::string> seen;
    for (const ZipMember& member : m_members) {
        std::string folded = member.name;
        std::transform(folded.begin(), folded.end(), folded.begin(), LowerAscii);
        if (!seen.insert(std::move(folded)).second) {
            return member.name;
        }
    }
    return std::nullopt;
}

std::optional<ZipMember> ZipArchive::Find(const std::string& name) const {
    const ZipMember* folded = nullptr;
    // Single pass: an exact match returns at once, otherwise the first case-folded match is
    // remembered and returned after the loop.
    for (const ZipMember& member : m_members) {
        if (member.name == name) {
            return member;
        }
        if (!folded && EqualsIgnoreCase(member.name, name)) {
            folded = &member;
        }
    }
    if (folded) {
        return *folded;
    }
    return std::nullopt;
}

ZipArchive::ReadResult
ZipArchive::Read(const ZipMember& member, std::uint64_t limit,
                 const std::function<void(const std::uint8_t*, std::size_t)>& sink) const {
    ReadResult result;
    // The declared size is checked first, so a member that admits to being too large is refused
    // without being opened. The running count below catches members that declare less than they
    // expand to.
    if (member.size > limit) {
        result.tooLarge = true;
        return result;
    }
    std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(m_archive, member.index, 0));
    if (!file) {
        result.error = zip_strerror(m_archive);
        return result;
    }
    // The buffer is reused for every chunk, so the sink must copy whatever it keeps before the
    // next read overwrites it.
    std::vector<std::uint8_t> chunk(kPayloadChunkBytes);
    for (;;) {
        zip_int64_t n = zip_fread(file.get(), chunk.data(), chunk.size());
        if (n < 0) {
            result.error = zip_file_strerror(file.get());
            return result;
        }
        if (n == 0) {
            break;
        }
        result.bytes += static_cast<std::uint64_t>(n);
        // The limit is checked before sink is called, so the sink never receives more than limit
        // bytes in total. Example: with limit 10 and two chunks of 8, the first reaches the sink,
        // and the second raises bytes to 16 and stops before the sink.
        if (result.bytes > limit) {
            result.tooLarge = true;
            return result;
        }
        sink(chunk.data(), static_cast<std::size_t>(n));
    }
    // libzip does not compare the expanded length with the directory; a member that expands
    // to another length than it declares is damaged (or crafted).
    if (result.bytes != member.size) {
        result.error = "expanded size differs from the size the archive declares";
        return result;
    }
    result.ok = true;
    return result;
}

ZipArchive::ReadResult ZipArchive::ReadAll(const ZipMember& member, std::uint64_t limit,
                                           std::vector<std::uint8_t>& out) const {
    // out is cleared first, so after a failed read it holds only the bytes delivered before the
    // failure.
    out.clear();
    // The declared size is only a hint: a crafted archive may declare anything.
    constexpr std::uint64_t kMaxReserve = 16u << 20;
    // No reservation when the declared size is over the limit, since Read refuses such a member at
    // once.
    if (member.size <= limit) {
        out.reserve(static_cast<std::size_t>(std::min(member.size, kMaxReserve)));
    }
    return Read(member, limit, [&out](const std::uint8_t* data, std::size_t size) {
        out.insert(out.end(), data, data + size);
    });
}

} // namespace GenApi_3_2::Guf
