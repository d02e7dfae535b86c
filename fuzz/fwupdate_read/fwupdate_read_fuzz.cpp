// Reads and checks update files made from fuzzed bytes. The first byte chooses what the rest
// is, so that mutations reach every layer instead of stopping at the outer zip's checksums:
//   0: a whole update file
//   1: Control.xml, packed into a sound update file
//   2: package.zip, stored in a sound outer archive
#include "FirmwareUpdate/FirmwareUpdateSignature.h"
#include "FirmwareUpdate/FirmwareUpdater.h"
#include "GufPack.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// An anonymous in-memory file that the reader opens by path like any other.
class MemoryFile {
public:
    explicit MemoryFile(const std::string& bytes) : m_fd(::memfd_create("guf", 0)) {
        std::size_t written = 0;
        while (m_fd >= 0 && written < bytes.size()) {
            ssize_t n = ::write(m_fd, bytes.data() + written, bytes.size() - written);
            if (n <= 0) {
                break;
            }
            written += static_cast<std::size_t>(n);
        }
    }
    ~MemoryFile() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    std::string Path() const { return "/proc/self/fd/" + std::to_string(m_fd); }

private:
    int m_fd;
};

void Exercise(const GenApi::CFirmwareUpdateInfo& info) {
    for (std::size_t i = 0; i < info.GetCountOfInfos(); ++i) {
        info.GetInfo(info.GetInfoKey(i));
    }
    try {
        info.ExtractVersionFromDeviceFirmwareVersion("v1.2.3-build 17 \xC3\xA9");
    } catch (const GenICam::GenericException&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string guf;
    try {
        switch (data[0] % 3) {
        case 0:
            guf = rest;
            break;
        case 1: {
            zemguf::GufContents contents;
            contents.controlXml = rest;
            contents.payloads = {{"fw.bin", "payload"}};
            guf = zemguf::MakeGuf(contents);
            break;
        }
        default:
            guf = zemguf::MakeZip({{"package.zip", rest, false}});
            break;
        }
    } catch (const std::exception&) {
        return 0;
    }
    MemoryFile file(guf);
    GenApi::CFirmwareUpdater updater;
    const char* languages[] = {nullptr, "de"};
    for (const char* language : languages) {
        GenApi::CFirmwareUpdateDefaultInfoCollector collector;
        try {
            updater.ReadFirmwareUpdateInfos(file.Path().c_str(), collector, language);
        } catch (const GenICam::GenericException&) {
        }
        for (const auto& info : collector.GetInfos()) {
            Exercise(info);
        }
    }
    try {
        updater.VerifyGufFile(file.Path().c_str());
    } catch (const GenICam::GenericException&) {
    }
    // The signature member is parsed and matched against package.zip; it throws nothing.
    GenApi::InspectGufSignature(file.Path().c_str());
    return 0;
}
