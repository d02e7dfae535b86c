// zemsim-image: writes a firmware image for the simulated cameras, valid or broken on
// purpose, so that update files and tests can carry one.
#include "ZemSim/FirmwareImage.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

const char kUsage[] =
    "usage: zemsim-image --model NAME --device-version TEXT --firmware-version TEXT\n"
    "                    [--description-version MAJOR.MINOR.SUBMINOR] [--payload-size N]\n"
    "                    [--break magic|checksum|length|format] -o FILE\n"
    "       zemsim-image --verify FILE [--model NAME]\n";

// Uses the same check as scenario versions: sscanf returns 3 only when nothing follows the third
// number, and each part must fit in 16 bits. On failure, info is not changed.
bool parseVersion(const std::string& text, ZemSim::FirmwareImageInfo* info) {
    unsigned a = 0, b = 0, c = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%u.%u.%u%c", &a, &b, &c, &tail) != 3 || a > 0xFFFF ||
        b > 0xFFFF || c > 0xFFFF)
        return false;
    info->descriptionMajor = uint16_t(a);
    info->descriptionMinor = uint16_t(b);
    info->descriptionSubMinor = uint16_t(c);
    return true;
}

// Deterministic filler, so that two runs with the same arguments give the same file.
void fillPayload(std::vector<uint8_t>* payload, size_t size) {
    payload->resize(size);
    // The state advances by three shift-xor steps for each byte, and each byte takes the state's
    // low 8 bits, so the payload depends only on its size.
    uint32_t x = 0x2545F491u;
    for (auto& b : *payload) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = uint8_t(x);
    }
}

// Prints the check result in every case. Exits with 2 when the file cannot be read, 1 when the
// image is not valid, and 0 after printing the decoded fields of a valid image. The model is
// passed through as given, and is empty when --model was not supplied.
int verify(const std::string& file, const std::string& model) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "zemsim-image: cannot read %s\n", file.c_str());
        return 2;
    }
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    ZemSim::FirmwareImageInfo info;
    const auto check = ZemSim::VerifyFirmwareImage(data.data(), data.size(), model, &info);
    std::printf("%s\n", ZemSim::ToString(check));
    if (check != ZemSim::ImageCheck::Valid)
        return 1;
    std::printf("model=%s\ndeviceVersion=%s\nfirmwareVersion=%s\ndescriptionVersion=%u.%u.%u\n"
                "payload=%zu\n",
                info.model.c_str(), info.deviceVersion.c_str(), info.firmwareVersion.c_str(),
                info.descriptionMajor, info.descriptionMinor, info.descriptionSubMinor,
                info.payload.size());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    ZemSim::FirmwareImageInfo info;
    std::string output, breakMode, verifyFile;
    size_t payloadSize = 4096;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Every option except --help and -h takes a value. An option in last place without a value
        // prints the usage and exits with 2.
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (!hasValue) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        // Consumes the value; when an option is repeated, its last value wins.
        const std::string value = argv[++i];
        if (arg == "--model")
            info.model = value;
        else if (arg == "--device-version")
            info.deviceVersion = value;
        else if (arg == "--firmware-version")
            info.firmwareVersion = value;
        else if (arg == "--description-version") {
            if (!parseVersion(value, &info)) {
                std::fprintf(stderr, "zemsim-image: bad description version '%s'\n", value.c_str());
                return 2;
            }
        } else if (arg == "--payload-size")
            payloadSize = std::strtoull(value.c_str(), nullptr, 10);
        else if (arg == "--break")
            breakMode = value;
        else if (arg == "-o" || arg == "--output")
            output = value;
        else if (arg == "--verify")
            verifyFile = value;
        else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    // Verify mode ignores every option except --model.
    if (!verifyFile.empty())
        return verify(verifyFile, info.model);
    // Missing required options exit with 2, the same code as a bad argument, while file errors
    // below exit with 1.
    if (output.empty() || info.model.empty() || info.deviceVersion.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (info.firmwareVersion.empty())
        info.firmwareVersion = info.deviceVersion;
    fillPayload(&info.payload, payloadSize);
    std::vector<uint8_t> image;
    if (!ZemSim::BuildFirmwareImage(info, &image)) {
        std::fprintf(stderr, "zemsim-image: a text is too long for its field\n");
        return 2;
    }
    // The break modes change the finished image by flipping its first or last byte, dropping its
    // last byte, or setting byte 8. Each one therefore differs from a valid image in a single
    // place.
    if (breakMode == "magic")
        image[0] ^= 0xFF;
    else if (breakMode == "checksum")
        image.back() ^= 0xFF;
    else if (breakMode == "length")
        image.resize(image.size() - 1);
    else if (breakMode == "format")
        image[8] = 0x7F;
    else if (!breakMode.empty()) {
        std::fprintf(stderr, "zemsim-image: unknown --break '%s'\n", breakMode.c_str());
        return 2;
    }
    // Writing to a temporary name and then renaming means the output file only appears once it is
    // complete.
    const std::string temp = output + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
        if (!out) {
            std::fprintf(stderr, "zemsim-image: cannot write %s\n", output.c_str());
            return 1;
        }
    }
    if (std::rename(temp.c_str(), output.c_str()) != 0) {
        std::fprintf(stderr, "zemsim-image: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
