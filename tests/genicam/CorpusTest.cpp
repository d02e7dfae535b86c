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
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// popen captures stdout only; stderr goes wherever the command sends it. A failed popen yields
// empty text, which then differs from any non-empty expected output; the exit status from pclose
// is not looked at.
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

// All output is discarded. A command ended by a signal gives -1, which matches none of the
// expected codes.
int exitCode(const std::string& command) {
    int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// ZEM_BUILD_DIR, when set, overrides the build directory configured by CMake.
fs::path dumpTool() {
    const char* build = std::getenv("ZEM_BUILD_DIR");
    return fs::path(build ? build : ZEM_GENICAM_BUILD_DIR) / "genicam-dump";
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Only .xml and .zip files are dumped; anything else in the corpus folder is skipped.
bool isDescription(const fs::path& path) {
    return path.extension() == ".xml" || path.extension() == ".zip";
}

// A CI run must compare the corpus; a developer's checkout may lack the shared folder.
bool corpusRequired() {
    const char* ci = std::getenv("CI");
    // Only the exact text "true" counts; other values such as "1" do not make the corpus required.
    return ci != nullptr && std::string(ci) == "true";
}

TEST(Corpus, FeaturesAndValuesMatchTheCheckedOutputs) {
    const char* shared = std::getenv("ZEM_SHARED_DIR");
    const char* build = std::getenv("ZEM_BUILD_DIR");
    // Paths configured by CMake when the test runs without the ctest helper's environment.
    shared = shared ? shared : ZEM_GENICAM_SHARED_DIR;
    build = build ? build : ZEM_GENICAM_BUILD_DIR;
    const fs::path corpus = fs::path(shared) / "genicam-corpus";
    // Without the corpus the test fails under CI and is skipped otherwise; GTEST_SKIP returns from
    // the test body.
    if (!fs::is_directory(corpus)) {
        if (corpusRequired()) {
            FAIL() << "CI=true but the shared corpus " << corpus
                   << " is missing: a CI run must compare every corpus description";
        }
        GTEST_SKIP() << "no corpus at " << corpus;
    }
    const fs::path dump = fs::path(build) / "genicam-dump";
    ASSERT_TRUE(fs::exists(dump)) << "genicam-dump not built at " << dump;
    const fs::path expected = ZEM_GENICAM_EXPECTED_DIR;
    // Counts the comparisons made, so that a corpus folder with no descriptions fails at the end
    // instead of passing with nothing checked.
    int compared = 0;

    // Every checked output belongs to a corpus file, so none is silently left out when the
    // corpus loses or renames a file.
    for (const auto& entry : fs::directory_iterator(expected)) {
        const fs::path golden = entry.path();
        // A checked output is named after its corpus file plus a mode, so stem recovers the file
        // name: cam.xml.values gives cam.xml.
        if (golden.extension() == ".features" || golden.extension() == ".values") {
            EXPECT_TRUE(fs::exists(corpus / golden.stem()))
                << golden.filename() << " has no corpus file " << (corpus / golden.stem());
        }
    }
    for (const auto& entry : fs::directory_iterator(corpus)) {
        if (!isDescription(entry.path())) {
            continue;
        }
        const std::string name = entry.path().filename().string();
        // Each description is dumped in both modes, and each mode has its own expected file.
        for (const char* mode : {"features", "values"}) {
            const fs::path golden = expected / (name + "." + mode);
            if (!fs::exists(golden)) {
                ADD_FAILURE() << "no expected output " << golden;
                continue;
            }
            // Paths are single-quoted for the shell so that spaces survive; stderr is dropped so
            // that only stdout is compared.
            std::string out = run("'" + dump.string() + "' " + mode + " '" + entry.path().string() +
                                  "' 2>/dev/null");
            EXPECT_EQ(out, readFile(golden)) << name << " " << mode;
            ++compared;
        }
    }
    EXPECT_GT(compared, 0);
}

} // namespace

namespace {

// Mode and On both read Width. Gone's pIsImplemented points to Zero, whose value is 0, so Gone is
// not implemented; Zero and the port are not listed under Root.
const char* const kDescription = R"(<?xml version="1.0"?>
<RegisterDescription ModelName="M" VendorName="V">
  <Category Name="Root"><pFeature>Width</pFeature><pFeature>Mode</pFeature>
    <pFeature>Name</pFeature><pFeature>On</pFeature><pFeature>Gone</pFeature></Category>
  <IntReg Name="Width"><Address>0x10</Address><Length>4</Length><AccessMode>RO</AccessMode>
    <pPort>Device</pPort><Endianess>BigEndian</Endianess></IntReg>
  <Enumeration Name="Mode"><EnumEntry Name="A"><Value>1</Value></EnumEntry>
    <EnumEntry Name="B"><Value>2</Value></EnumEntry><pValue>Width</pValue></Enumeration>
  <StringReg Name="Name"><Address>0x20</Address><Length>8</Length><AccessMode>RO</AccessMode>
    <pPort>Device</pPort></StringReg>
  <Boolean Name="On"><pValue>Width</pValue><OnValue>2</OnValue><OffValue>0</OffValue></Boolean>
  <Integer Name="Gone"><pIsImplemented>Zero</pIsImplemented><Value>1</Value></Integer>
  <Integer Name="Zero"><Value>0</Value></Integer>
  <Port Name="Device"/>
</RegisterDescription>
)";

TEST(DumpTool, FeaturesValuesAndExitCodes) {
    const fs::path dir = fs::path(::testing::TempDir()) / "genicam_dump_test";
    fs::create_directories(dir);
    writeFile(dir / "cam.xml", kDescription);
    // The memory file stores Width as the big-endian bytes 00 00 00 02, so Width is 2, Mode is
    // entry B (value 2) and On is true because 2 is its OnValue; the name text sits at 0x20.
    writeFile(dir / "cam.mem", "# width 2, then a name\n0x10 00 00 00 02\n0x20 \"cam\\tx\"\n");
    writeFile(dir / "broken.xml", "<?xml version=\"1.0\"?><RegisterDescription><Integer");
    writeFile(dir / "noroot.xml", "<?xml version=\"1.0\"?><RegisterDescription/>");
    const std::string tool = "'" + dumpTool().string() + "' ";
    const std::string cam = "'" + (dir / "cam.xml").string() + "'";

    // The features follow Root in order; Gone is listed although not implemented, and Zero and
    // Device are absent because Root does not name them.
    EXPECT_EQ(run(tool + "features " + cam),
              "Root\tCategory\nWidth\tInteger\nMode\tEnumeration\tA,B\nName\tString\n"
              "On\tBoolean\nGone\tInteger\n");
    // Root, a category, has no line in the values output, and Gone is reported as NI with no
    // value.
    EXPECT_EQ(run(tool + "values " + cam + " '" + (dir / "cam.mem").string() + "' 2>/dev/null"),
              "Width\tInteger\tOK\t2\nMode\tEnumeration\tOK\tB\nName\tString\tOK\tcam\\\\tx\n"
              "On\tBoolean\tOK\ttrue\nGone\tInteger\tNI\n");
    // With a run count of 3, the output of the load mode reports runs=3 and a median time.
    EXPECT_NE(run(tool + "load " + cam + " 3").find(" runs=3 median_ms="), std::string::npos);

    // The three malformed command lines (no mode, an unknown mode, zero runs) give 64, a missing
    // or root-less input gives 2, and a truncated XML gives 3.
    EXPECT_EQ(exitCode(tool), 64);
    EXPECT_EQ(exitCode(tool + "frobnicate " + cam), 64);
    EXPECT_EQ(exitCode(tool + "load " + cam + " 0"), 64);
    EXPECT_EQ(exitCode(tool + "features '" + (dir / "missing.xml").string() + "'"), 2);
    EXPECT_EQ(exitCode(tool + "features '" + (dir / "noroot.xml").string() + "'"), 2);
    EXPECT_EQ(exitCode(tool + "features '" + (dir / "broken.xml").string() + "'"), 3);
    EXPECT_EQ(exitCode(tool + "values " + cam + " '" + (dir / "missing.mem").string() + "'"), 2);
    fs::remove_all(dir);
}

} // namespace
