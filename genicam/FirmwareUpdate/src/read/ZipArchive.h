// A read-only zip archive (libzip), opened from a file or from bytes in memory, with
// case-insensitive member lookup and size-capped extraction.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct zip;

namespace GenApi_3_2::Guf {

struct ZipMember {
    std::uint64_t index = 0;
    std::string name;
    std::uint64_t size = 0; // expanded size as the archive declares it
    std::uint64_t compressedSize = 0;
    bool stored = true; // compression method "store"
};

class ZipArchive {
public:
    enum class OpenError { None, NotFound, NotZip };

    // Opens a file; on failure returns null and sets `error`.
    static std::unique_ptr<ZipArchive> OpenFile(const std::string& path, OpenError& error);
    // Opens bytes that must outlive the archive; on failure returns null.
    static std::unique_ptr<ZipArchive> OpenMemory(const std::vector<std::uint8_t>& bytes);

    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    const std::vector<ZipMember>& Members() const { return m_members; }
    // A name that two members share, ignoring ASCII case, if there is one. Zip readers differ
    // in which of such members they take, so an archive holding one is ambiguous.
    std::optional<std::string> DuplicateName() const;
    // The member whose name equals `name` ignoring ASCII case; an exact match is preferred.
    std::optional<ZipMember> Find(const std::string& name) const;

    // Streams a member's expanded bytes to `sink` in chunks. Returns false with `error` set
    // when the data cannot be read; throws nothing. Stops with `tooLarge` set when more than
    // `limit` bytes come out, whatever the archive declared.
    struct ReadResult {
        bool ok = false;
        bool tooLarge = false;
        std::string error;
        std::uint64_t bytes = 0;
    };
    ReadResult Read(const ZipMember& member, std::uint64_t limit,
                    const std::function<void(const std::uint8_t*, std::size_t)>& sink) const;
    // Reads a whole member into memory (same rules as Read).
    ReadResult ReadAll(const ZipMember& member, std::uint64_t limit,
                       std::vector<std::uint8_t>& out) const;

private:
    explicit ZipArchive(struct zip* archive);
    void ListMembers();

    struct zip* m_archive;
    std::vector<ZipMember> m_members;
};

// ASCII case-insensitive comparison of member names.
bool EqualsIgnoreCase(const std::string& a, const std::string& b);
bool StartsWithIgnoreCase(const std::string& text, const std::string& prefix);

} // namespace GenApi_3_2::Guf
