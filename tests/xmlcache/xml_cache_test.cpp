/*
 * Tests the XML cache kept in an SQLite database named xmlcache.db inside the cache directory. The
 * tests cover how that directory is chosen from HOME or set explicitly, storing and finding
 * descriptions by key, and the refusal of bad keys. They also cover broken directories and
 * database files, and waiting on a write lock held by another connection. Each test reads its CSV
 * log back to check what the cache reported.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <sqlite3.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "ZemCam/Lib.h"
#include "ZemCam/XMLCache.h"
#include "machdep/machdep_linux.h"
#include "tempdir.h"
#include "xml_cache.h"

using namespace ZemCam;

namespace {

bool exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// Every field is fixed except the hash, whose bytes all take hashByte, so key(1) and key(2) differ
// only there.
Lib::XMLCacheKey key(std::uint8_t hashByte = 1) {
    Lib::XMLCacheKey k;
    k.vendor = "ZEM";
    k.model = "Cam-1";
    k.url = "Local:cam.zip;10000;2000";
    k.ver_maj = 1;
    k.ver_min = 2;
    k.ver_sub = 3;
    for (auto& b : k.hash) {
        b = hashByte;
    }
    return k;
}

// Each test gets its own cache folder and log; HOME is restored afterwards.
class XMLCache : public ::testing::Test {
protected:
    // HOME is saved because some tests change or unset it. The cache goes to a fresh folder, and
    // Info lines are logged.
    void SetUp() override {
        const char* home = std::getenv("HOME");
        hadHome = home != nullptr;
        oldHome = home ? home : "";
        SetXMLCacheDir(dir.File("cache").c_str());
        StartLog(dir.File("log.csv").c_str(), false);
        SetLogLevel(Info);
    }
    // Undoes SetUp and restores HOME, or removes it again if it was unset at the start.
    void TearDown() override {
        SetLogLevel(None);
        StopLog();
        if (hadHome) {
            setenv("HOME", oldHome.c_str(), 1);
        } else {
            unsetenv("HOME");
        }
        SetXMLCacheDir(nullptr);
    }
    std::string log() { return zemtest::ReadFile(dir.File("log.csv")); }

    zemtest::TempDir dir;
    bool hadHome = false;
    std::string oldHome;
};

TEST_F(XMLCache, DefaultDirectoryComesFromHome) {
    setenv("HOME", "/home/u", 1);
    // An empty directory selects the default under HOME. Reading it twice must still log its path
    // only once, as the search from the first match below shows.
    SetXMLCacheDir("");
    EXPECT_STREQ(GetXMLCacheDir(), "/home/u/.ZemCamLib/xml");
    EXPECT_STREQ(GetXMLCacheDir(), "/home/u/.ZemCamLib/xml");
    SetXMLCacheDir(dir.File("x").c_str());
    EXPECT_EQ(std::string(GetXMLCacheDir()), dir.File("x"));
    EXPECT_FALSE(exists(dir.File("x"))); // nothing is created by choosing it
    const std::string text = log();
    const std::string line = "\"XML cache path=/home/u/.ZemCamLib/xml\"";
    std::size_t first = text.find(line);
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find("XML cache path=", first + line.size()), std::string::npos) << text;
}

TEST_F(XMLCache, MissWithoutDatabaseCreatesNothing) {
    // Preset to 7 to show that a miss writes 0.
    int size = 7;
    EXPECT_TRUE(Lib::FindXMLCache(key(), &size).empty());
    EXPECT_EQ(size, 0);
    // A lookup creates neither the folder nor the database. It only logs that reading could not
    // open it.
    EXPECT_FALSE(exists(dir.File("cache")));
    EXPECT_NE(log().find("\"XML Cache DB '" + dir.File("cache") +
                         "/xmlcache.db' open error for "
                         "read\""),
              std::string::npos);
}

TEST_F(XMLCache, StoreThenHitThenHashChangeReplacesTheRow) {
    const std::vector<std::uint8_t> bytes = {'P', 'K', 3, 4, 0, 0xff, 'x'};
    ASSERT_TRUE(Lib::AddXMLCache(key(1), bytes.data(), static_cast<int>(bytes.size())));
    int size = 0;
    EXPECT_EQ(Lib::FindXMLCache(key(1), &size), bytes);
    EXPECT_EQ(size, 7);
    EXPECT_TRUE(Lib::FindXMLCache(key(2), &size).empty()); // only the hash differs

    const std::vector<std::uint8_t> newer = {'<', 'x', '/', '>'};
    // Storing under the new hash replaces the old row, so key(1) misses afterwards.
    ASSERT_TRUE(Lib::AddXMLCache(key(2), newer.data(), 4));
    EXPECT_EQ(Lib::FindXMLCache(key(2), nullptr), newer);
    EXPECT_TRUE(Lib::FindXMLCache(key(1), nullptr).empty());

    const std::string text = log();
    EXPECT_NE(text.find("\"XML Cache REPLACE OK model=Cam-1 size=7\""), std::string::npos);
    EXPECT_NE(text.find("\"XML Cache HIT model=Cam-1 size=7\""), std::string::npos);
    EXPECT_NE(text.find("\"XML Cache MISS model=Cam-1\""), std::string::npos);
}

TEST_F(XMLCache, InvalidKeysAndEmptyDescriptions) {
    const char data[] = "abc";
    for (int field = 0; field < 3; ++field) {
        Lib::XMLCacheKey k = key();
        // Points at the one field under test, which is set to empty and then to null in turn.
        const char** member = field == 0 ? &k.vendor : field == 1 ? &k.model : &k.url;
        for (const char* bad : {static_cast<const char*>(""), static_cast<const char*>(nullptr)}) {
            *member = bad;
            EXPECT_FALSE(Lib::AddXMLCache(k, data, 3));
            EXPECT_TRUE(Lib::FindXMLCache(k, nullptr).empty());
        }
    }
    EXPECT_EQ(log().find("XML Cache"), std::string::npos); // neither logs
    // A null buffer or a negative size is refused, while a size of 0 is stored.
    EXPECT_FALSE(Lib::AddXMLCache(key(), nullptr, 3));
    EXPECT_FALSE(Lib::AddXMLCache(key(), data, -1));

    EXPECT_TRUE(Lib::AddXMLCache(key(), data, 0)); // stored, but a hit needs bytes
    EXPECT_TRUE(Lib::FindXMLCache(key(), nullptr).empty());
}

TEST_F(XMLCache, BrokenDatabasesAndDirectoriesAreMissesAndFailedStores) {
    const char data[] = "abc";
    // A cache directory that cannot be created.
    const std::string file = dir.Write("plain", "x");
    // A path under a regular file cannot be made a directory.
    SetXMLCacheDir((file + "/cache").c_str());
    EXPECT_FALSE(Lib::AddXMLCache(key(), data, 3));
    EXPECT_NE(log().find("\"XML Cache dir'" + file + "/cache' create error\""), std::string::npos);
    EXPECT_TRUE(Lib::FindXMLCache(key(), nullptr).empty());

    // A database file that is not a database.
    SetXMLCacheDir(dir.File("junk").c_str());
    ASSERT_TRUE(Lib::MakeDir(dir.File("junk")));
    // 4096 bytes of text, which SQLite does not accept as a database.
    dir.Write("junk/xmlcache.db", std::string(4096, 'j'));
    EXPECT_TRUE(Lib::FindXMLCache(key(), nullptr).empty());
    EXPECT_FALSE(Lib::AddXMLCache(key(), data, 3));
    EXPECT_NE(log().find("\"XML Cache DB create error: "), std::string::npos);

    // A FIFO or a folder at the database's name would block or fail inside SQLite: both
    // are refused before opening, for reading and for writing.
    SetXMLCacheDir(dir.File("odd").c_str());
    ASSERT_TRUE(Lib::MakeDir(dir.File("odd")));
    ASSERT_EQ(mkfifo(dir.File("odd/xmlcache.db").c_str(), 0600), 0);
    EXPECT_TRUE(Lib::FindXMLCache(key(), nullptr).empty());
    EXPECT_FALSE(Lib::AddXMLCache(key(), data, 3));
    EXPECT_NE(
        log().find("\"XML Cache DB '" + dir.File("odd/xmlcache.db") + "' open error for write\""),
        std::string::npos);

    // No HOME and no directory: nothing is stored and lookups miss.
    unsetenv("HOME");
    SetXMLCacheDir(nullptr);
    // With neither HOME nor a set directory there is no path at all, so the store fails and logs
    // that HOME is missing.
    EXPECT_STREQ(GetXMLCacheDir(), "");
    EXPECT_FALSE(Lib::AddXMLCache(key(), data, 3));
    EXPECT_NE(log().find("\"cannot get HOME path\""), std::string::npos);
}

TEST_F(XMLCache, StoreGivesUpOnALockThatIsNeverReleased) {
    const char data[] = "abc";
    ASSERT_TRUE(Lib::AddXMLCache(key(), data, 3));
    // Another connection holds the write lock for the whole attempt.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2((dir.File("cache") + "/xmlcache.db").c_str(), &other,
                              SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once. It is held until the COMMIT after the store
    // has given up.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(Lib::AddXMLCache(key(2), data, 3));
    EXPECT_NE(log().find("\"XML Cache REPLACE Error model=Cam-1 size=3\""), std::string::npos);
    sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close_v2(other);
}

TEST_F(XMLCache, StoreWaitsForALockThatIsReleased) {
    const char data[] = "abc";
    ASSERT_TRUE(Lib::AddXMLCache(key(), data, 3));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2((dir.File("cache") + "/xmlcache.db").c_str(), &other,
                              SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
    // Releases the lock after 300 ms, so the store succeeds only if it keeps retrying at least
    // that long.
    std::thread release([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr);
    });
    EXPECT_TRUE(Lib::AddXMLCache(key(2), data, 3));
    release.join();
    sqlite3_close_v2(other);
    // The row written after the wait is found with its 3 bytes.
    EXPECT_EQ(Lib::FindXMLCache(key(2), nullptr).size(), 3u);
}

TEST(XMLCacheSwitch, EnableFlag) {
    // The cache starts enabled, and the test turns it back on so later tests see the same state.
    EXPECT_TRUE(GetXMLCacheEnable());
    SetXMLCacheEnable(false);
    EXPECT_FALSE(GetXMLCacheEnable());
    SetXMLCacheEnable(true);
}

} // namespace
