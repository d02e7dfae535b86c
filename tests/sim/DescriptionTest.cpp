// The descriptions the cameras serve, plain and zipped, load in our GenApi engine
// (genicam-dump) and read the camera's registers to the values the camera holds.
#include "SimProducer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace simtest {
namespace {

// Runs a shell command and returns everything it wrote to standard output. If the pipe cannot be
// opened the result is empty, so the callers' find checks fail and print that empty output. The
// command's exit status is not looked at.
std::string Capture(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buf[4096];
    size_t n;
    // Reads in 4096-byte chunks until fread returns 0 at the end of the output. Appending exactly
    // n bytes keeps any NUL bytes in the text.
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
        out.append(buf, n);
    pclose(pipe);
    return out;
}

// Fixture that writes camera data to temporary files for the external genicam-dump tool. It
// records each path in files so TearDown deletes them even when an expectation failed.
class SimDescription : public SimTest {
public:
    // The served description of a camera, written to a file.
    std::filesystem::path SaveDescription(PORT_HANDLE port, const std::string& name) {
        // size tells GCGetPortURLInfo that the buffer is 8 bytes, the width of the uint64_t that
        // receives the file size of URL index 0.
        size_t size = 8;
        uint64_t length = 0;
        INFO_DATATYPE t = 0;
        EXPECT_EQ(p->GCGetPortURLInfo(port, 0, URL_INFO_FILE_SIZE, &t, &length, &size),
                  GC_ERR_SUCCESS);
        // The description is fetched in a single port read of the reported length, starting at
        // register address 0x100000. It is then written out byte for byte in binary mode.
        std::string bytes(length, '\0');
        size_t n = bytes.size();
        EXPECT_EQ(p->GCReadPort(port, 0x100000, bytes.data(), &n), GC_ERR_SUCCESS);
        const auto file =
            std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
        std::ofstream(file, std::ios::binary) << bytes;
        files.push_back(file);
        return file;
    }

    // A memory image of the camera's readable registers, in genicam-dump's text form.
    std::filesystem::path SaveRegisters(PORT_HANDLE port, const std::string& name,
                                        size_t bufferLength) {
        // Each pair is a half-open [from, to) address range read in one transfer. The last range
        // is sized by the caller, so a bufferLength of 1024 covers 0x10000 up to 0x10400.
        const std::pair<uint64_t, uint64_t> ranges[] = {
            {0x0000, 0x00F0}, {0x0100, 0x0128}, {0x1000, 0x1008},
            {0x1010, 0x1034}, {0x2000, 0x2038}, {0x2040, 0x2054},
            {0x2058, 0x205C}, {0x3000, 0x3024}, {0x10000, 0x10000 + bufferLength}};
        std::ostringstream text;
        for (auto [from, to] : ranges) {
            std::vector<uint8_t> bytes(to - from);
            size_t n = bytes.size();
            EXPECT_EQ(p->GCReadPort(port, from, bytes.data(), &n), GC_ERR_SUCCESS) << from;
            // Each line is the start address in hex, a space, then two lowercase hex digits per
            // byte. For example, bytes 0x5a and 0x01 at 0x100 become "0x100 5a01". The bytes go
            // through the digit table, so the std::hex state left on the stream only affects
            // addresses.
            text << "0x" << std::hex << from << ' ';
            for (uint8_t b : bytes)
                text << "0123456789abcdef"[b >> 4] << "0123456789abcdef"[b & 15];
            text << '\n';
        }
        const auto file = std::filesystem::temp_directory_path() /
                          (name + "-" + std::to_string(::getpid()) + ".txt");
        std::ofstream(file) << text.str();
        files.push_back(file);
        return file;
    }

    void TearDown() override {
        for (const auto& f : files)
            std::filesystem::remove(f);
        SimTest::TearDown();
    }

    std::vector<std::filesystem::path> files;
};

TEST_F(SimDescription, ServedDescriptionsLoadInOurEngine) {
    const struct {
        uint32_t iface, dev;
        size_t bufferLength;
        const char* version;
    } cases[] = {{0, 0, 1024, "1.0.0"}, {1, 0, 256, "2.1.0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        PORT_HANDLE port = Port(OpenDevice(c.iface, c.dev));
        const auto description = SaveDescription(port, "zemsim-description");
        const std::string dump = GENICAM_DUMP;
        // The features mode prints tab-separated lines of name and type, plus the first entry for
        // an enumeration. Each expected line is searched for anywhere in that output.
        const auto features = Capture(dump + " features " + description.string());
        for (const char* line :
             {"DeviceReset\tCommand", "FileAccessBuffer\tRegister", "ExposureTime\tFloat",
              "FileSelector\tEnumeration\tFirmware1", "PayloadSize\tInteger"})
            EXPECT_NE(features.find(line), std::string::npos) << line << "\n" << features;

        const auto image = SaveRegisters(port, "zemsim-registers", c.bufferLength);
        // The values mode evaluates the description against the saved register image. Each
        // expected line is name, type, status OK and value, so a wrong register layout shows up as
        // a wrong value.
        const auto values =
            Capture(dump + " values " + description.string() + " " + image.string());
        for (const std::string& line :
             {std::string("DeviceVersion\tString\tOK\t") + c.version,
              std::string("DeviceTLType\tEnumeration\tOK\tCoaXPress"),
              std::string("DeviceTemperature\tFloat\tOK\t42.5"),
              std::string("ExposureTime\tFloat\tOK\t10000"),
              std::string("PayloadSize\tInteger\tOK\t4194304"),
              std::string("FileOperationStatus\tEnumeration\tOK\tSuccess")})
            EXPECT_NE(values.find(line), std::string::npos) << line << "\n" << values;
    }
}

} // namespace
} // namespace simtest
