// Update files read into numbered update records: numbering, the failures of reading,
// handing records over, and key lookup.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FWUpdaterImpl.h"
#include "support.h"

namespace fwu_test {
namespace {

using ZemCam::FWUpdater;
using ZemCam::FWUpdaterList;

std::vector<UpdatePlan> ThreeVersions() {
    std::vector<UpdatePlan> plans(3);
    plans[0].version = "1.1.0";
    plans[1].version = "1.2.0";
    plans[2].version = "1.3.0";
    return plans;
}

// Three updates of the camera; the third names procedure `thirdProcedure`.
std::string ThreeUpdates(const Files& files, const std::string& name,
                         const std::string& thirdProcedure = "p2") {
    // The same three plans feed the procedures, the updates and the file written, so the versions
    // in the XML match the versions in the plans.
    const std::vector<UpdatePlan> plans = ThreeVersions();
    std::string procedures;
    std::string updates;
    // Each pass adds one procedure and one update per plan. Only update 0 gets a "Notes" entry
    // with value "x", so record 0 carries three info entries (Version, Description, Notes) while
    // the others carry two.
    for (int n = 0; n < 3; ++n) {
        procedures += ProcedureXml(plans[n], n);
        std::string update = UpdateXml(plans[n], n, n == 0 ? "<Entry Key=\"Notes\">x</Entry>" : "");
        // For the third update the quoted "p2" (four characters with its quotes) is swapped for
        // the given name. With the default the text is unchanged; with "missing" the update names
        // a procedure that was never written.
        if (n == 2) {
            update.replace(update.find("\"p2\""), 4, "\"" + thirdProcedure + "\"");
        }
        updates += update;
    }
    // Returns the path of the written file.
    return files.Write(name, ControlXml(procedures, updates), plans);
}

TEST(Records, InvalidRecordsAreSkippedAndTakeNoNumber) {
    Files files;
    const std::string path = ThreeUpdates(files, "three.guf");
    GenApi::CFirmwareUpdateDefaultInfoCollector collector;
    // Reading the unaltered file yields three records in file order.
    ZemCam::Lib::ReadUpdateRecords(path, collector);
    ASSERT_EQ(collector.GetCount(), 3u);
    // The reader never delivers an invalid record; numbering must still skip one.
    const std::vector<GenApi::CFirmwareUpdateInfo> delivered = {
        collector.GetInfos()[0], GenApi::CFirmwareUpdateInfo(), collector.GetInfos()[2]};
    // ValidRecords drops the default-constructed entry and keeps the order of the rest, so
    // valid[1] is the third record (1.3.0) and not the second.
    const std::vector<GenApi::CFirmwareUpdateInfo> valid = ZemCam::Lib::ValidRecords(delivered);
    ASSERT_EQ(valid.size(), 2u);
    EXPECT_EQ(valid[0].GetInfo("Version").str(), "1.1.0");
    EXPECT_EQ(valid[1].GetInfo("Version").str(), "1.3.0");
}

TEST(Records, ListNumbersRecordsInFileOrderAndOneRecordIsReadAnew) {
    Files files;
    const std::string path = ThreeUpdates(files, "three.guf");
    ZemCam::Result result = ZemCam::UnknownError;
    // Result starts as UnknownError, so the assertion proves the constructor wrote OK.
    FWUpdaterList list(path.c_str(), &result);
    ASSERT_EQ(result, ZemCam::OK);
    EXPECT_STREQ(list.GetFilename(), path.c_str());
    ASSERT_EQ(list.GetCount(), 3);
    const char* versions[] = {"1.1.0", "1.2.0", "1.3.0"};
    for (int i = 0; i < 3; ++i) {
        FWUpdater* updater = list.GetUpdater(i);
        ASSERT_NE(updater, nullptr);
        // Each record's index equals its position in the file: 0, 1, 2 for versions 1.1.0, 1.2.0,
        // 1.3.0.
        EXPECT_EQ(updater->GetIndex(), i);
        EXPECT_TRUE(updater->IsValid());
        EXPECT_STREQ(updater->GetFilename(), path.c_str());
        EXPECT_STREQ(updater->GetInfo("Version"), versions[i]);
    }

    // A path plus an index reads the file again and keeps only record 2, independent of the list.
    FWUpdater third(path.c_str(), 2, &result);
    EXPECT_EQ(result, ZemCam::OK);
    EXPECT_TRUE(third.IsValid());
    EXPECT_EQ(third.GetIndex(), 2);
    EXPECT_STREQ(third.GetInfo("Version"), "1.3.0");
    EXPECT_STREQ(third.GetInfo("Description"), "Firmware 1.3.0 for the ZC-2040M");
}

TEST(Records, ABadUpdateFailsTheReadAndKeepsTheRecordsBeforeIt) {
    Files files;
    // The third update names procedure "missing", which the file does not contain.
    const std::string path = ThreeUpdates(files, "bad-third.guf", "missing");
    LogCapture log(ZemCam::Error);
    // Result starts as OK, so InvalidFile shows the list constructor set the failure.
    ZemCam::Result result = ZemCam::OK;
    FWUpdaterList list(path.c_str(), &result);
    EXPECT_EQ(result, ZemCam::InvalidFile);
    // Reading stops at the bad third update, but the two records read before it stay, with their
    // indices 0 and 1 unchanged.
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_STREQ(list.GetUpdater(1)->GetInfo("Version"), "1.2.0");
    EXPECT_EQ(list.GetUpdater(1)->GetIndex(), 1);
    // The list logs under the prefix "FWUpdaterList file=" followed by the path.
    EXPECT_TRUE(log.Has(ZemCam::Error, "FWUpdaterList file=" + path +
                                           " error Update procedure 'missing' was not found "
                                           "or is empty."));

    // A record alone is only taken from a file that reads completely.
    FWUpdater first(path.c_str(), 0, &result);
    // Even record 0, which comes before the bad update, is refused with InvalidFile and left
    // empty.
    EXPECT_EQ(result, ZemCam::InvalidFile);
    EXPECT_FALSE(first.IsValid());
    EXPECT_EQ(first.GetNumInfoEntries(), 0);
    // The single-record reader logs the same reason under its own "FWUpdater file=" prefix.
    EXPECT_TRUE(log.Has(ZemCam::Error, "FWUpdater file=" + path +
                                           " error Update procedure 'missing' was not found "
                                           "or is empty."));
}

TEST(Records, FilesThatCannotBeReadGiveInvalidFile) {
    zemtest::TempDir dir;
    // Three unreadable cases: a path that is only named and never written, an empty file, and
    // plain text that is not a zip archive.
    const std::string paths[] = {dir.File("absent.guf"), dir.Write("empty.guf", ""),
                                 dir.Write("text.guf", "not a zip archive at all")};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        ZemCam::Result result = ZemCam::OK;
        FWUpdaterList list(path.c_str(), &result);
        EXPECT_EQ(result, ZemCam::InvalidFile);
        EXPECT_EQ(list.GetCount(), 0);
        // The filename is kept even when reading fails, for the list and for the single record.
        EXPECT_STREQ(list.GetFilename(), path.c_str());

        FWUpdater updater(path.c_str(), 0, &result);
        EXPECT_EQ(result, ZemCam::InvalidFile);
        EXPECT_FALSE(updater.IsValid());
        EXPECT_STREQ(updater.GetFilename(), path.c_str());
    }

    ZemCam::Result result = ZemCam::OK;
    // A null path gives InvalidFile and an empty filename string rather than a null pointer.
    FWUpdaterList unnamed(nullptr, &result);
    EXPECT_EQ(result, ZemCam::InvalidFile);
    EXPECT_STREQ(unnamed.GetFilename(), "");
    // A null result pointer is accepted; the failure shows only as an empty list.
    FWUpdaterList noResult(paths[0].c_str(), nullptr);
    EXPECT_EQ(noResult.GetCount(), 0);
}

TEST(Records, ARecordNumberOutsideTheFileIsAnInvalidArgument) {
    Files files;
    const std::string path = files.One("one.guf");
    LogCapture log(ZemCam::Error);
    struct Case {
        std::string file;
        int index;
    };
    // A negative number is refused before the file is looked at, so a missing file still
    // gives InvalidArgs.
    const Case cases[] = {{path, -1}, {files.Path("absent.guf"), -1}, {path, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " " + std::to_string(c.index));
        ZemCam::Result result = ZemCam::OK;
        FWUpdater updater(c.file.c_str(), c.index, &result);
        EXPECT_EQ(result, ZemCam::InvalidArgs);
        EXPECT_FALSE(updater.IsValid());
        // The index is stored as given, even when it is invalid such as -1.
        EXPECT_EQ(updater.GetIndex(), c.index);
        EXPECT_STREQ(updater.GetFilename(), c.file.c_str());
        EXPECT_EQ(updater.GetNumInfoEntries(), 0);
        // The log line carries both the file and the index in the form "file=<path> index=<n> --
        // invalid index".
        EXPECT_TRUE(log.Has(ZemCam::Error, "FWUpdater file=" + c.file + " index=" +
                                               std::to_string(c.index) + " -- invalid index"));
    }
}

TEST(Records, MoveUpdaterHandsTheRecordOver) {
    Files files;
    const std::string path = ThreeUpdates(files, "three.guf");
    // A null result pointer; the count check below stands in for the result.
    auto list = std::make_unique<FWUpdaterList>(path.c_str(), nullptr);
    ASSERT_EQ(list->GetCount(), 3);
    // An index below 0 or at the count gives nullptr for both GetUpdater and MoveUpdater, without
    // failing.
    EXPECT_EQ(list->GetUpdater(-1), nullptr);
    EXPECT_EQ(list->GetUpdater(3), nullptr);
    EXPECT_EQ(list->MoveUpdater(3), nullptr);
    EXPECT_EQ(list->MoveUpdater(-1), nullptr);

    FWUpdater* inList = list->GetUpdater(0);
    // MoveUpdater hands over the very object the list held and leaves a null in its slot, so a
    // second move of 0 gives nullptr.
    std::unique_ptr<FWUpdater> moved(list->MoveUpdater(0));
    EXPECT_EQ(moved.get(), inList);
    EXPECT_EQ(list->GetUpdater(0), nullptr);
    EXPECT_EQ(list->MoveUpdater(0), nullptr);
    // The count stays 3: moving empties the slot without shrinking the list, so records 1 and 2
    // keep their indices.
    EXPECT_EQ(list->GetCount(), 3);
    EXPECT_NE(list->GetUpdater(1), nullptr);

    // The list deletes only what it still holds; the moved record lives on.
    list.reset();
    // The moved record still answers after the list is destroyed.
    EXPECT_STREQ(moved->GetInfo("Version"), "1.1.0");
    EXPECT_STREQ(moved->GetFilename(), path.c_str());
    EXPECT_EQ(moved->GetIndex(), 0);
}

TEST(Records, KeysAreLookedUpExactly) {
    Files files;
    const std::string path = ThreeUpdates(files, "three.guf");
    FWUpdaterList list(path.c_str(), nullptr);
    const FWUpdater* record = list.GetUpdater(0);
    ASSERT_NE(record, nullptr);
    // Record 0 has three entries, in file order Version, Description, Notes.
    ASSERT_EQ(record->GetNumInfoEntries(), 3);
    EXPECT_STREQ(record->GetInfoKey(0), "Version");
    EXPECT_STREQ(record->GetInfoKey(1), "Description");
    EXPECT_STREQ(record->GetInfoKey(2), "Notes");
    EXPECT_STREQ(record->GetInfo(2), "x");

    // Out-of-range positions give an empty string, not a null pointer, for both key and value.
    EXPECT_STREQ(record->GetInfoKey(-1), "");
    EXPECT_STREQ(record->GetInfo(-1), "");
    EXPECT_STREQ(record->GetInfoKey(3), "");
    EXPECT_STREQ(record->GetInfo(3), "");

    struct Case {
        const char* key;
        int index;
    };
    // Matching is exact: case matters, a prefix or a trailing space does not match, and an empty
    // or null key gives -1.
    const Case cases[] = {{"Version", 0},   {"Notes", 2}, {"version", -1}, {"Vers", -1},
                          {"Version ", -1}, {"", -1},     {nullptr, -1},   {"Absent", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key ? c.key : "(null)");
        EXPECT_EQ(record->GetKeyIndex(c.key), c.index);
        // A key not found gives "" from GetInfo; a key found gives the same text as the lookup by
        // its position.
        EXPECT_STREQ(record->GetInfo(c.key), c.index < 0 ? "" : record->GetInfo(c.index));
    }
}

} // namespace
} // namespace fwu_test
