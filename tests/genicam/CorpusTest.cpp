// genicam-dump over the shared corpus of real descriptions, compared with outputs kept in
// expected/ (our own outputs, checked line by line against Aravis; see the notes there).
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) {
        return out;
    }
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) {
        out.append(buf.data(), n);
    }
    pclose(p);
    return out;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(Corpus, FeaturesAndValuesMatchTheCheckedOutputs) {
    const char* shared = std::getenv("ZEM_SHARED_DIR");
    const char* build = std::getenv("ZEM_BUILD_DIR");
    // Paths configured by CMake when the test runs without the ctest helper's environment.
    shared = shared ? shared : ZEM_GENICAM_SHARED_DIR;
    build = build ? build : ZEM_GENICAM_BUILD_DIR;
    if (shared == nullptr || build == nullptr ||
        !fs::is_directory(fs::path(shared) / "genicam-corpus")) {
        GTEST_SKIP() << "no corpus";
    }
    const fs::path dump = fs::path(build) / "genicam-dump";
    const fs::path expected = ZEM_GENICAM_EXPECTED_DIR;
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(shared) / "genicam-corpus")) {
        std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".xml" && entry.path().extension() != ".zip") {
            continue;
        }
        for (const char* mode : {"features", "values"}) {
            fs::path golden = expected / (name + "." + mode);
            if (!fs::exists(golden)) {
                ADD_FAILURE() << "no expected output " << golden;
                continue;
            }
            std::string out = run("'" + dump.string() + "' " + mode + " '" + entry.path().string() +
                                  "' 2>/dev/null");
            EXPECT_EQ(out, readFile(golden)) << name << " " << mode;
            ++compared;
        }
    }
    EXPECT_GT(compared, 0);
}

} // namespace
