// Update files for the tests: Control.xml texts of the kind the reference accepts, and a
// temporary folder into which the tests write real update files.
#pragma once

#include "FirmwareUpdate/FirmwareUpdater.h"
#include "GufPack.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fwtest {

extern const char* const kSmallestXml;
extern const char* const kRichXml;

// A procedure "p" with one reset step, and an update of it with the two mandatory entries.
std::string Procedure(const std::string& id = "p");
std::string Update(const std::string& version = "1.0", const std::string& procedureId = "p",
                   const std::string& extraEntries = "");
// A whole document on separate lines: the root start tag on line 1, `procedures` on line 2,
// `updates` on line 3, the end tag on line 4.
std::string
Document(const std::string& procedures, const std::string& updates,
         const std::string& rootAttributes = R"(SchemaMajorVersion="1" SchemaMinorVersion="0")");

// Collects records and notes how many there were when each arrived.
class RecordingCollector : public GenApi::IFirmwareUpdateInfoCollector {
public:
    bool OnUpdateRead(const GenApi::CFirmwareUpdateInfo& info) override {
        infos.push_back(info);
        return infos.size() < stopAfter;
    }
    std::vector<GenApi::CFirmwareUpdateInfo> infos;
    std::size_t stopAfter = static_cast<std::size_t>(-1);
};

class GufTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes bytes to a file in the test's folder and returns its path.
    std::string WriteFile(const std::string& name, const std::string& bytes) const;
    std::string WriteGuf(const std::string& name, const zemguf::GufContents& contents) const;
    std::string WriteGuf(const std::string& name, const std::string& controlXml) const;

    // Reads all records of a file with the default collector.
    std::vector<GenApi::CFirmwareUpdateInfo> ReadAll(const std::string& path,
                                                     const char* language = nullptr);

    std::filesystem::path m_dir;
    GenApi::CFirmwareUpdater m_updater;
};

// The zemguf of the build run in `dir`, with its exit status and its standard output and
// standard error together.
struct ToolRun {
    int status = -1;
    std::string output;
};
ToolRun RunZemguf(const std::filesystem::path& dir, const std::string& arguments);

// Runs `body` and returns the GenICam exception kind and description it raised, or "" / "".
struct Raised {
    std::string kind;
    std::string description;
};
template <typename Body>
Raised Catch(Body body) {
    try {
        body();
    } catch (const GenICam::GenericException& e) {
        return Raised{e.GetExceptionType(), e.GetDescription()};
    }
    return Raised{};
}

} // namespace fwtest
