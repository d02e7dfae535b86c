// The firmware image format and the zemsim-image tool.
#include "ZemSim/FirmwareImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using ZemSim::ImageCheck;

// Baseline image description shared by all cases: a 1000-byte payload of 0x5A.
ZemSim::FirmwareImageInfo Info() {
    ZemSim::FirmwareImageInfo info;
    info.model = "ZC-2040M";
    info.deviceVersion = "1.2.0";
    info.firmwareVersion = "1.2.0.7";
    info.descriptionMajor = 1;
    info.descriptionMinor = 2;
    info.payload.assign(1000, 0x5A);
    return info;
}

TEST(SimImage, BuildsAndVerifiesRoundTrip) {
    std::vector<uint8_t> image;
    ASSERT_TRUE(ZemSim::BuildFirmwareImage(Info(), &image));
    // The image is header, payload and checksum in sequence. Sizes other than this are reported as
    // BadLength.
    EXPECT_EQ(image.size(), ZemSim::kImageHeaderSize + 1000 + ZemSim::kImageChecksumSize);
    ZemSim::FirmwareImageInfo back;
    ASSERT_EQ(ZemSim::VerifyFirmwareImage(image.data(), image.size(), "ZC-2040M", &back),
              ImageCheck::Valid);
    EXPECT_EQ(back.deviceVersion, "1.2.0");
    EXPECT_EQ(back.firmwareVersion, "1.2.0.7");
    EXPECT_EQ(back.descriptionMinor, 2);
    EXPECT_EQ(back.payload, Info().payload);
}

TEST(SimImage, DamageIsDetected) {
    std::vector<uint8_t> good;
    ASSERT_TRUE(ZemSim::BuildFirmwareImage(Info(), &good));
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* model;
        ImageCheck expected;
    } const cases[] = {
        {"magic", [](auto& v) { v[0] = 'X'; }, "ZC-2040M", ImageCheck::BadMagic},
        {"format", [](auto& v) { v[8] = 9; }, "ZC-2040M", ImageCheck::BadFormatVersion},
        {"length", [](auto& v) { v.pop_back(); }, "ZC-2040M", ImageCheck::BadLength},
        {"payload", [](auto& v) { v[500] ^= 1; }, "ZC-2040M", ImageCheck::BadChecksum},
        {"tiny", [](auto& v) { v.resize(10); }, "ZC-2040M", ImageCheck::TooShort},
        {"model", [](auto&) {}, "ZC-5120C", ImageCheck::WrongModel},
        {"any model", [](auto&) {}, "", ImageCheck::Valid},
    };
    for (const auto& c : cases) {
        auto image = good;
        c.damage(image);
        EXPECT_EQ(ZemSim::VerifyFirmwareImage(image.data(), image.size(), c.model, nullptr),
                  c.expected)
            << c.name;
    }
    auto info = Info();
    // A 40-character device version is refused by the builder itself.
    info.deviceVersion = std::string(40, 'v');
    std::vector<uint8_t> image;
    EXPECT_FALSE(ZemSim::BuildFirmwareImage(info, &image));
}

TEST(SimImage, ToolWritesValidAndBrokenImages) {
    // The process id keeps concurrent runs from sharing a directory.
    const auto dir =
        std::filesystem::temp_directory_path() / ("zemsim-image-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string tool = ZEMSIM_IMAGE_TOOL;
    auto run = [&](const std::string& args, const std::filesystem::path& out) {
        // The tool's exit status is returned, and a successful run must give 0.
        return std::system((tool + " --model ZC-2040M --device-version 2.0.0 " + args + " -o " +
                            out.string() + " >/dev/null")
                               .c_str());
    };
    auto read = [](const std::filesystem::path& f) {
        std::ifstream in(f, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    };
    ASSERT_EQ(run("--payload-size 100", dir / "good.bin"), 0);
    auto good = read(dir / "good.bin");
    ZemSim::FirmwareImageInfo info;
    EXPECT_EQ(ZemSim::VerifyFirmwareImage(good.data(), good.size(), "ZC-2040M", &info),
              ImageCheck::Valid);
    // With no firmware version given, the tool uses the device version 2.0.0.
    EXPECT_EQ(info.firmwareVersion, "2.0.0");
    ASSERT_EQ(run("--break checksum", dir / "bad.bin"), 0);
    auto bad = read(dir / "bad.bin");
    EXPECT_EQ(ZemSim::VerifyFirmwareImage(bad.data(), bad.size(), "ZC-2040M", nullptr),
              ImageCheck::BadChecksum);
    // A run given only --model and -o must exit with a non-zero status.
    EXPECT_NE(
        std::system((tool + " --model X -o " + (dir / "x").string() + " 2>/dev/null").c_str()), 0);
    std::filesystem::remove_all(dir);
}

} // namespace
