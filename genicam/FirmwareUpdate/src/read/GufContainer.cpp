/*
 * Opens an update file as two nested zip archives. The constructor validates the outer archive and
 * notes whether META-INF holds files and a signature. It then loads package.zip into memory,
 * hashes it with SHA-256, and opens the inner archive over those in-memory bytes. Control.xml and
 * payloads are read later from the inner archive, each under its own size limit. An oversized
 * member raises FormatException and damaged data raises FileIOException.
 */
#include "read/GufContainer.h"

#include "read/Limits.h"

#include "GCBase/Exception.h"

#include <openssl/evp.h>

namespace GenApi_3_2::Guf {

namespace {

const char* const kPackageName = "package.zip";
const char* const kControlName = "Control.xml";
const char* const kSignatureName = "META-INF/signature.p7s";
const char* const kMetaInfFolder = "META-INF/";

// Lets a unique_ptr free the OpenSSL digest context on every path, including the throw in Sha256.
struct DigestContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// Runs one SHA-256 pass over the whole buffer. If any OpenSSL step fails, or the digest length
// differs from the hash type's size, it raises instead of returning a partly filled hash.
SFirmwareUpdatePackageHash Sha256(const std::vector<std::uint8_t>& bytes) {
    SFirmwareUpdatePackageHash hash{};
    std::unique_ptr<EVP_MD_CTX, DigestContextFree> context(EVP_MD_CTX_new());
    unsigned int length = 0;
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) != 1 ||
        EVP_DigestFinal_ex(context.get(), hash.data(), &length) != 1 || length != hash.size()) {
        GCTHROW(RuntimeException, "Failed to compute the hash of the update package.");
    }
    return hash;
}

} // namespace

// Splits the name at either slash and rejects any component that is exactly "..". The loop runs
// while start <= size, so the empty component after a trailing slash is also visited. "fw/../x"
// and "C:fw.bin" are unsafe; "fw/..bin" and an empty name are not.
bool IsUnsafePayloadName(const std::string& name) {
    if (!name.empty() && (name[0] == '/' || name[0] == '\\')) {
        return true;
    }
    bool driveLetter = name.size() >= 2 && name[1] == ':' &&
                       ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
    if (driveLetter) {
        return true;
    }
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) {
            end = name.size();
        }
        if (name.compare(start, end - start, "..") == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

GufContainer::GufContainer(const std::string& gufPath) : m_path(gufPath) {
    const char* path = m_path.c_str();
    ZipArchive::OpenError openError = ZipArchive::OpenError::None;
    std::unique_ptr<ZipArchive> outer = ZipArchive::OpenFile(m_path, openError);
    if (!outer) {
        if (openError == ZipArchive::OpenError::NotFound) {
            GCTHROW(FileNotFoundException, "Error while opening file %s: file not found.", path);
        }
        GCTHROW(FileIOException,
                "Error while opening file %s: initialization of ZIP archive reader failed.", path);
    }
    // Duplicate names are refused, so each name that Find looks up stands for a single member.
    if (std::optional<std::string> twice = outer->DuplicateName()) {
        GCTHROW(FormatException,
                "Error while opening GUF file '%s': the file holds '%s' more than once.", path,
                twice->c_str());
    }
    // Every outer member is stored, so that package.zip and the signature are plain byte
    // ranges of the file that a signature check can read without unpacking.
    for (const ZipMember& member : outer->Members()) {
        if (!member.stored) {
            GCTHROW(FormatException,
                    "Error while opening GUF file '%s': compression type is not 'Store'.", path);
        }
        // Folder entries hold nothing: only a file makes META-INF a signature folder.
        if (StartsWithIgnoreCase(member.name, kMetaInfFolder) && member.name.back() != '/') {
            m_hasMetaInf = true;
            if (EqualsIgnoreCase(member.name, kSignatureName)) {
                m_hasSignature = true;
            }
        }
    }
    // The signature is read before package.zip. Its failures are recorded rather than raised, so
    // they never stop the rest of the opening.
    if (m_hasSignature) {
        ReadSignature(*outer);
    }
    std::optional<ZipMember> package = outer->Find(kPackageName);
    if (!package) {
        GCTHROW(FormatException,
                "Error while opening GUF file '%s': package file 'package.zip' not found.", path);
    }
    // tooLarge is checked first, so an oversized package is reported as a format problem rather
    // than as an I/O error.
    ZipArchive::ReadResult read = outer->ReadAll(*package, kMaxPackageBytes, m_package);
    if (read.tooLarge) {
        GCTHROW(FormatException,
                "Error while opening GUF file '%s': package file 'package.zip' is larger than "
                "%llu bytes.",
                path, static_cast<unsigned long long>(kMaxPackageBytes));
    }
    if (!read.ok) {
        GCTHROW(FileIOException, "Error while extracting file '%s/package.zip': %s.", path,
                read.error.c_str());
    }
    // The hash is taken over the in-memory copy that the inner archive then reads. It therefore
    // covers exactly the bytes whose Control.xml and payloads are used.
    m_packageHash = Sha256(m_package);
    m_inner = ZipArchive::OpenMemory(m_package);
    if (!m_inner) {
        GCTHROW(FileIOException,
                "Error while opening file %s/package.zip: initialization of ZIP archive reader "
                "failed.",
                path);
    }
    if (std::optional<std::string> twice = m_inner->DuplicateName()) {
        GCTHROW(FormatException,
                "Error while opening GUF file '%s': package.zip holds '%s' more than once.", path,
                twice->c_str());
    }
    std::optional<ZipMember> control = m_inner->Find(kControlName);
    if (!control) {
        GCTHROW(FormatException,
                "Error while opening GUF file '%s': control file 'Control.xml' not found in "
                "package.zip.",
                path);
    }
    // Only the member record is kept; ReadControlXml expands it again on each call.
    m_control = *control;
}

GufContainer::~GufContainer() = default;

void GufContainer::ReadSignature(const ZipArchive& outer) {
    // Only a signature check judges these bytes; reading the updates does not need them, so
    // a signature that cannot be read is noted here and not raised.
    std::optional<ZipMember> member = outer.Find(kSignatureName);
    // When the member is not found, both the bytes and the error stay empty.
    if (!member) {
        return;
    }
    ZipArchive::ReadResult read = outer.ReadAll(*member, kMaxSignatureBytes, m_signature);
    if (read.tooLarge) {
        m_signatureError = "it is larger than " + std::to_string(kMaxSignatureBytes) + " bytes";
    } else if (!read.ok) {
        m_signatureError = read.error;
    }
    // Partial bytes are dropped on any failure, so SignatureBytes is empty whenever
    // SignatureReadError is not.
    if (!m_signatureError.empty()) {
        m_signature.clear();
    }
}

// Expands Control.xml into a fresh buffer on every call; nothing is cached.
std::vector<std::uint8_t> GufContainer::ReadControlXml() const {
    std::vector<std::uint8_t> bytes;
    ZipArchive::ReadResult read = m_inner->ReadAll(m_control, kMaxControlXmlBytes, bytes);
    if (read.tooLarge) {
        GCTHROW(FormatException,
                "Error while opening GUF file '%s': control file 'Control.xml' is larger than "
                "%llu bytes.",
                m_path.c_str(), static_cast<unsigned long long>(kMaxControlXmlBytes));
    }
    if (!read.ok) {
        GCTHROW(FileIOException, "Error while extracting file '%s/package.zip/%s': %s.",
                m_path.c_str(), m_control.name.c_str(), read.error.c_str());
    }
    return bytes;
}

std::optional<ZipMember> GufContainer::FindPayload(const std::string& name) const {
    // An unsafe name is treated as absent, so ReadPayload raises the same FileNotFoundException as
    // for a missing member.
    if (IsUnsafePayloadName(name)) {
        return std::nullopt;
    }
    return m_inner->Find(name);
}

std::uint64_t
GufContainer::ReadPayload(const std::string& name,
                          const std::function<void(const std::uint8_t*, std::size_t)>& sink) const {
    std::optional<ZipMember> member = FindPayload(name);
    if (!member) {
        GCTHROW(FileNotFoundException,
                "Error while extracting file '%s/package.zip/%s': file not found.", m_path.c_str(),
                name.c_str());
    }
    // The expanded data goes to the sink rather than into a buffer here. The byte count returned
    // comes from the read result.
    ZipArchive::ReadResult read = m_inner->Read(*member, kMaxPayloadBytes, sink);
    if (read.tooLarge) {
        GCTHROW(FormatException,
                "Error while extracting file '%s/package.zip/%s': larger than %llu bytes.",
                m_path.c_str(), name.c_str(), static_cast<unsigned long long>(kMaxPayloadBytes));
    }
    if (!read.ok) {
        GCTHROW(FileIOException, "Error while extracting file '%s/package.zip/%s': %s.",
                m_path.c_str(), name.c_str(), read.error.c_str());
    }
    return read.bytes;
}

} // namespace GenApi_3_2::Guf
