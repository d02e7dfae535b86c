// Reading a device's description when it opens: the URL and its faults, descriptions
// that cannot be loaded, the XML cache (miss, confirmed hit, unconfirmed hit, replaced
// rows, disabled, unusable databases) and the feature list built from the node map.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "DeviceImpl.h"
#include "InterfaceImpl.h"
#include "ZemCam/XMLCache.h"
#include "process.h"
#include "support.h"

using namespace ZemCam;
using namespace device_test;

namespace {

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// A camera serving `file` as its description.
std::string CameraWithFile(const std::string& file, const std::string& format = "xml") {
    return OneCamera("\"description\": {\"format\": " + Quoted(format) +
                     ", \"file\": " + Quoted(file) + "}");
}

// A zip archive holding one file.
std::string ZipOf(const std::string& name, const std::string& content) {
    zemtest::TempDir dir;
    const std::string path = dir.File("a.zip");
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) {
        return "";
    }
    zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
    zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE);
    zip_close(archive);
    return zemtest::ReadFile(path);
}

// One row of the cache database as the test sees it.
struct Row {
    int verMaj = 0;
    std::vector<uint8_t> hash;
    std::vector<uint8_t> data;
};

// The rows of the cache database; nullopt when it cannot be read.
std::optional<std::vector<Row>> Rows(const std::string& database) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return std::nullopt;
    }
    std::vector<Row> rows;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT ver_maj, hash, data FROM cache", -1, &stmt, nullptr) ==
        SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            Row row;
            row.verMaj = sqlite3_column_int(stmt, 0);
            const auto* hash = static_cast<const uint8_t*>(sqlite3_column_blob(stmt, 1));
            row.hash.assign(hash, hash + sqlite3_column_bytes(stmt, 1));
            const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(stmt, 2));
            row.data.assign(data, data + sqlite3_column_bytes(stmt, 2));
            rows.push_back(row);
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close_v2(db);
    return rows;
}

// Changes the first byte of every cached description, as a description that changed on
// the device without its version or hash changing would look.
bool SpoilFirstBytes(const std::string& database) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const int rc = sqlite3_exec(
        db, "UPDATE cache SET data = CAST('#' || substr(CAST(data AS TEXT), 2) AS BLOB)", nullptr,
        nullptr, nullptr);
    sqlite3_close_v2(db);
    return rc == SQLITE_OK;
}

// Rewrites the description of the single cached row with `change`.
bool RewriteRow(const std::string& database, const std::function<void(std::string&)>& change) {
    const auto rows = Rows(database);
    if (!rows || rows->size() != 1u) {
        return false;
    }
    std::string data((*rows)[0].data.begin(), (*rows)[0].data.end());
    change(data);
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    bool done =
        sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "UPDATE cache SET data = ?", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_bind_blob(stmt, 1, data.data(), static_cast<int>(data.size()), SQLITE_TRANSIENT) ==
            SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_DONE;
    sqlite3_finalize(stmt);
    sqlite3_close_v2(db);
    return done;
}

class Description : public SimDeviceTest {
protected:
    // Opens camera 0 of `scenario` with fresh counters; the counters after opening.
    ZemSimCounters OpenOnce(const std::string& scenario, bool useXMLCache, Result* result,
                            int* numFeatures = nullptr) {
        DeviceTree tree(sim, scenario.c_str());
        EXPECT_TRUE(tree.Ok());
        sim.ResetCounters();
        auto device = tree.Open(0, useXMLCache, result);
        if (numFeatures) {
            *numFeatures = device->GetNumFeatures();
        }
        return sim.Counters();
    }
};

TEST_F(Description, ScanFailures) {
    struct Case {
        const char* name;
        const char* faults;
        Result result;
        LogLevel level;
        std::string start; // of the line, after "Device #0:0"
    };
    const Case cases[] = {
        {"no URL", R"({"url": "missing"})", AccessError, Error,
         " GetPortURLInfo -- get URL size fail -- err=-1017"},
        {"URL query fails", R"({"url": "error"})", AccessError, Error,
         " GetPortURLInfo -- get URL size fail -- err=-1010"},
        {"URL too long", R"({"url": "oversized"})", AccessError, Error,
         " GetPortURLInfo -- invalid URL size="},
        {"URL without length", R"({"url": "noLength"})", AccessError, Error, " XML size is zero"},
        {"description read times out", R"({"readTimeoutAt": 1048576})", Timeout, Warning,
         " Read fail addr=100000 size="},
        {"description read fails", R"({"readErrorAt": 1048576})", AccessError, Warning,
         " Read fail addr=100000 size="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string scenario = OneCamera(std::string("\"faults\": ") + c.faults);
        DeviceTree tree(sim, scenario.c_str());
        ASSERT_TRUE(tree.Ok());
        LogCapture log(Debug);
        Result result = OK;
        auto device = tree.Open(0, true, &result);
        EXPECT_EQ(result, c.result);
        EXPECT_TRUE(log.HasStart(c.level, "Device #0:0" + c.start)) << log.Text();
        if (c.level == Warning) {
            EXPECT_TRUE(log.Has(Error, std::string("Device #0:0 Read XML fail result=") +
                                           ToString(c.result)));
        }
        EXPECT_TRUE(log.Has(Info, "Device #0:0 open fail -- scan features fail"));
        EXPECT_FALSE(device->IsOpened());
        EXPECT_EQ(device->GetNumFeatures(), 0);
        EXPECT_FALSE(tree.Iface()->GetImpl()->IsChildOpened(0));

        // The GenTL device was closed again: without the fault it opens.
        ASSERT_EQ(sim.SetDeviceFaults(0, 0, "{}"), 0);
        device.reset();
        auto reopened = tree.Open(0, true, &result);
        EXPECT_EQ(result, OK) << log.Text();
    }
}

TEST(DescriptionURL, AddressAndLength) {
    struct Case {
        const char* url;
        int64_t address;
        int64_t length;
    };
    const Case cases[] = {
        {"Local:Cam_v2.zip;FFE00000;1C4A0?SchemaVersion=1.1.0", 0xFFE00000, 0x1C4A0},
        {"local:a.xml;0x10000;0x200", 0x10000, 0x200},
        {";10;20", 0x10, 0x20},
        {"Local:a.xml;10000", 0x10000, 0},
        {"Local:a.xml;10000;", 0x10000, 0},
        {"Local:a.xml;10000;8000001", 0x10000, 0x8000001},
        {"Local:a.xml;10;-5", 0x10, -5},
        {"Local:a.xml", 0, 0},
        {";", 0, 0},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const Lib::DescriptionLocation where = Lib::ParseDescriptionURL(c.url);
        EXPECT_EQ(where.address, c.address);
        EXPECT_EQ(where.length, c.length);
    }
}

// A producer that reports a URL size of 0 on the second query: the text is still
// terminated inside its buffer, and the device opens.
TEST_F(Description, SecondURLQueryReportsNoSize) {
    const std::string scenario = OneCamera(R"("faults": {"url": "secondSizeZero"})");
    DeviceTree tree(sim, scenario.c_str());
    ASSERT_TRUE(tree.Ok());
    LogCapture log(Info);
    Result result = UnknownError;
    auto device = tree.Open(0, true, &result);
    EXPECT_EQ(result, OK) << log.Text();
    EXPECT_TRUE(log.HasStart(Info, "Device #0:0 URL Info=Local:")) << log.Text();
    EXPECT_GT(device->GetNumFeatures(), 0);
}

TEST_F(Description, DescriptionsThatCannotBeLoaded) {
    const std::string valid = zemtest::ReadFile(DataPath("duplicate.xml"));
    ASSERT_FALSE(valid.empty());
    struct Case {
        const char* name;
        std::string content;
    };
    const Case cases[] = {
        {"not XML", "this is no description at all"},
        {"broken XML", "<RegisterDescription><Category Name=\"Root\"></Register"},
        {"truncated", valid.substr(0, valid.size() / 2)},
        {"zip of something else", ZipOf("readme.txt", "no description inside")},
        {"damaged zip", "PK\x03\x04 this is not really a zip archive"},
        {"a single P", "P"},
    };
    zemtest::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.content.empty());
        const std::string file = dir.Write("description.bin", c.content);
        const std::string scenario = CameraWithFile(file);
        DeviceTree tree(sim, scenario.c_str());
        ASSERT_TRUE(tree.Ok());
        LogCapture log(Debug);
        Result result = OK;
        auto device = tree.Open(0, true, &result);
        EXPECT_EQ(result, AccessError);
        EXPECT_TRUE(log.HasStart(Warning, "")) << log.Text(); // the loader's own description
        EXPECT_TRUE(log.Has(Info, "Device #0:0 open fail -- scan features fail"));
        EXPECT_FALSE(device->IsOpened());
        EXPECT_FALSE(tree.Iface()->GetImpl()->IsChildOpened(0));
    }
}

// A plain description filled up with NUL bytes to its length loads without them, also
// when it comes from the cache.
TEST_F(Description, PlainDescriptionPaddedWithNul) {
    zemtest::TempDir dir;
    const std::string padded =
        zemtest::ReadFile(DataPath("duplicate.xml")) + std::string(300, '\0');
    const std::string scenario = CameraWithFile(dir.Write("padded.xml", padded));
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "from the device" : "from the cache");
        LogCapture log(Info);
        Result result = UnknownError;
        int numFeatures = 0;
        const ZemSimCounters counters = OpenOnce(scenario, true, &result, &numFeatures);
        EXPECT_EQ(result, OK) << log.Text();
        EXPECT_EQ(numFeatures, 2);
        EXPECT_EQ(counters.bytesRead, pass == 0 ? padded.size() : 128u);
    }
}

TEST_F(Description, DuplicateNamesKeepTheFirst) {
    const std::string scenario = CameraWithFile(DataPath("duplicate.xml"));
    DeviceTree tree(sim, scenario.c_str());
    ASSERT_TRUE(tree.Ok());
    LogCapture log(Info);
    Result result = UnknownError;
    auto device = tree.Open(0, true, &result);
    ASSERT_EQ(result, OK) << log.Text();
    EXPECT_EQ(log.Count(" duplicated feature "), 1);
    EXPECT_TRUE(log.Has(Warning, "Device #0:0 duplicated feature Gain")) << log.Text();
    ASSERT_EQ(device->GetNumFeatures(), 2);
    EXPECT_STREQ(device->GetFeature(0)->GetName(), "Gain");
    EXPECT_STREQ(device->GetFeature(1)->GetName(), "Width");
    EXPECT_EQ(device->GetFeature(1)->GetIndex(), 1);
    EXPECT_EQ(device->GetFeatureIndex("Width"), 1);
    long gain = 0;
    EXPECT_EQ(device->GetFeature(device->GetFeatureIndex("Gain"))->GetValue(&gain), OK);
    EXPECT_EQ(gain, 1); // the Standard one, listed first
    EXPECT_TRUE(log.HasStart(Info, "Device #0:0 NodeList count="));
}

// Floats read as integers are truncated toward zero; beyond what a long holds they end
// at its limits.
TEST_F(Description, FloatsReadAsIntegers) {
    const std::string scenario = CameraWithFile(DataPath("values.xml"));
    DeviceTree tree(sim, scenario.c_str());
    ASSERT_TRUE(tree.Ok());
    Result result = UnknownError;
    auto device = tree.Open(0, true, &result);
    ASSERT_EQ(result, OK);
    const struct {
        const char* name;
        long value;
        long max;
    } cases[] = {
        {"Negative", -2, 10},
        {"Huge", std::numeric_limits<long>::max(), std::numeric_limits<long>::max()},
        {"Tiny", std::numeric_limits<long>::min(), std::numeric_limits<long>::max()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Feature* f = device->GetFeature(device->GetFeatureIndex(c.name));
        long v = 0;
        EXPECT_EQ(f->GetValue(&v), OK);
        EXPECT_EQ(v, c.value);
        long max = 0;
        EXPECT_EQ(f->GetMax(&max), OK);
        EXPECT_EQ(max, c.max);
    }
    EXPECT_EQ(device->GetFeature(device->GetFeatureIndex("Negative"))->SetValue(-3L), OK);
    double d = 0;
    EXPECT_EQ(device->GetFeature(device->GetFeatureIndex("Negative"))->GetValue(&d), OK);
    EXPECT_EQ(d, -3.0);
}

// The cache, for a plain and a zipped description: a miss reads the whole file and
// stores it, a hit reads only the first 128 bytes, and both build the same features.
TEST_F(Description, CacheMissThenHit) {
    for (const char* format : {"xml", "zip"}) {
        SCOPED_TRACE(format);
        XMLCacheFolder fresh;
        const std::string scenario =
            OneCamera(std::string("\"description\": {\"format\": \"") + format + "\"}");
        Result result = UnknownError;
        int missFeatures = 0;
        int hitFeatures = 0;
        LogCapture log(Info);
        const ZemSimCounters miss = OpenOnce(scenario, true, &result, &missFeatures);
        ASSERT_EQ(result, OK) << log.Text();
        const auto rows = Rows(fresh.Database());
        ASSERT_TRUE(rows && rows->size() == 1u) << log.Text();
        const uint64_t length = (*rows)[0].data.size();
        EXPECT_EQ(miss.reads, 1u);
        EXPECT_EQ(miss.bytesRead, length);
        EXPECT_TRUE(log.Has(Info, "XML Cache DB '" + fresh.Database() + "' open error for read"));
        EXPECT_TRUE(
            log.Has(Info, "XML Cache REPLACE OK model=ZC-2040M size=" + std::to_string(length)));
        EXPECT_EQ((*rows)[0].data[0] == 'P', std::string(format) == "zip");

        const ZemSimCounters hit = OpenOnce(scenario, true, &result, &hitFeatures);
        ASSERT_EQ(result, OK);
        EXPECT_EQ(hit.reads, 1u);
        EXPECT_EQ(hit.bytesRead, 128u);
        EXPECT_TRUE(log.Has(Info, "XML Cache HIT model=ZC-2040M size=" + std::to_string(length)));
        EXPECT_EQ(log.Count("XML Cache REPLACE"), 1);
        EXPECT_EQ(hitFeatures, missFeatures);
        EXPECT_GT(hitFeatures, 20);
    }
}

// The version and hash the producer reports make the key, and the log shows them; the
// hash as five 32-bit words in the machine's byte order.
TEST_F(Description, KeyVersionsAndHash) {
    struct Case {
        const char* name;
        const char* description;
        int verMaj;
        std::string versions;
    };
    const Case cases[] = {
        {"reported", R"({"format": "xml", "fileVersion": "3.2.1"})", 3, "3:2:1"},
        {"not reported", R"({"format": "xml", "versionInfo": false, "hashInfo": false})",
         2147483647, "2147483647:2147483647:2147483647"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XMLCacheFolder fresh;
        LogCapture log(Info);
        Result result = UnknownError;
        OpenOnce(OneCamera(std::string("\"description\": ") + c.description), true, &result);
        ASSERT_EQ(result, OK) << log.Text();
        const auto rows = Rows(fresh.Database());
        ASSERT_TRUE(rows && rows->size() == 1u);
        const Row& row = (*rows)[0];
        EXPECT_EQ(row.verMaj, c.verMaj);
        ASSERT_EQ(row.hash.size(), 20u);
        uint32_t words[5];
        std::memcpy(words, row.hash.data(), sizeof(words));
        std::ostringstream hash;
        hash << std::hex;
        hash.width(8);
        hash << words[0];
        for (int i = 1; i < 5; ++i) {
            hash << ":" << words[i];
        }
        if (c.verMaj == 2147483647) {
            EXPECT_EQ(hash.str(), "       0:0:0:0:0");
        }
        EXPECT_TRUE(
            log.Has(Info, "Device #0:0 URL Info Ver=" + c.versions + " SHA1Hash=" + hash.str()))
            << log.Text();
    }
}

// A device without a vendor name is never cached, and the cache says nothing about it.
TEST_F(Description, NoVendorNoCache) {
    const std::string scenario = R"({"interfaces": [{"id": "CXP0", "devices": [)"
                                 R"({"id": "Cam0", "vendor": "", "model": "ZC-2040M"}]}]})";
    LogCapture log(Info);
    for (int pass = 0; pass < 2; ++pass) {
        Result result = UnknownError;
        const ZemSimCounters counters = OpenOnce(scenario, true, &result);
        EXPECT_EQ(result, OK) << log.Text();
        EXPECT_GT(counters.bytesRead, 128u);
    }
    EXPECT_EQ(log.Count("XML Cache"), 0) << log.Text();
    struct stat info;
    EXPECT_NE(stat(cache.Database().c_str(), &info), 0);
}

// A cached copy whose first bytes differ from the device's is not used: the whole file
// is read and the row replaced.
TEST_F(Description, CachedCopyNotConfirmed) {
    const std::string scenario = OneCamera();
    Result result = UnknownError;
    const ZemSimCounters first = OpenOnce(scenario, true, &result);
    ASSERT_EQ(result, OK);
    const auto original = Rows(cache.Database());
    ASSERT_TRUE(original && original->size() == 1u);
    ASSERT_TRUE(SpoilFirstBytes(cache.Database()));

    LogCapture log(Info);
    int numFeatures = 0;
    const ZemSimCounters second = OpenOnce(scenario, true, &result, &numFeatures);
    EXPECT_EQ(result, OK) << log.Text();
    EXPECT_GT(numFeatures, 20);
    EXPECT_TRUE(log.Has(Info, "Device #0:0 XML chache HIT buf file is differ")) << log.Text();
    EXPECT_EQ(second.reads, 2u);
    EXPECT_EQ(second.bytesRead, 128u + first.bytesRead);
    const auto replaced = Rows(cache.Database());
    ASSERT_TRUE(replaced && replaced->size() == 1u);
    EXPECT_EQ((*replaced)[0].data, (*original)[0].data);
}

// A cached row is only as good as its check: the device's SHA1 hash when it reports one,
// and loading at all. A row that fails is removed and the description read from the device;
// without a hash, a row altered beyond its first bytes cannot be told from the real one.
TEST_F(Description, CachedRowsAreCheckedAgainstTheDevice) {
    // Damage after the first 128 bytes, which the device confirms.
    const auto garbage = [](std::string& d) { d.replace(200, 300, std::string(300, '\x7f')); };
    // A register moved: the description still loads, and says something else.
    const auto moved = [](std::string& d) {
        const std::size_t at = d.find("<Address>0x", 200);
        d[at + 11] = d[at + 11] == '1' ? '2' : '1';
    };
    struct Case {
        const char* name;
        const char* description;
        std::function<void(std::string&)> change;
        const char* warning; // "" when the row is kept
    };
    const Case cases[] = {
        {"hash, damaged", R"({"format": "xml"})", garbage,
         "Device #0:0 XML cache row does not match the device's SHA1 hash -- removed"},
        {"hash, register moved", R"({"format": "xml"})", moved,
         "Device #0:0 XML cache row does not match the device's SHA1 hash -- removed"},
        {"no hash, damaged", R"({"format": "xml", "hashInfo": false})", garbage,
         "Device #0:0 XML cache row removed; reading the description from the device"},
        {"no hash, register moved", R"({"format": "xml", "hashInfo": false})", moved, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XMLCacheFolder fresh;
        const std::string scenario = OneCamera(std::string("\"description\": ") + c.description);
        Result result = UnknownError;
        OpenOnce(scenario, true, &result);
        ASSERT_EQ(result, OK);
        const auto original = Rows(fresh.Database());
        ASSERT_TRUE(original && original->size() == 1u);
        ASSERT_TRUE(RewriteRow(fresh.Database(), c.change));
        const auto altered = Rows(fresh.Database());

        LogCapture log(Debug);
        int numFeatures = 0;
        OpenOnce(scenario, true, &result, &numFeatures);
        EXPECT_EQ(result, OK) << log.Text();
        EXPECT_GT(numFeatures, 20);
        const auto after = Rows(fresh.Database());
        ASSERT_TRUE(after && after->size() == 1u);
        if (*c.warning) {
            EXPECT_TRUE(log.Has(Warning, c.warning)) << log.Text();
            EXPECT_EQ((*after)[0].data, (*original)[0].data);
        } else {
            EXPECT_FALSE(log.Text().find("Warning") != std::string::npos) << log.Text();
            EXPECT_EQ((*after)[0].data, (*altered)[0].data);
        }
    }
}

// A description that changed with its hash (same vendor, model, URL and version) is a
// miss, and its store replaces the row, so the old hash is no longer found.
TEST_F(Description, ChangedHashReplacesTheRow) {
    const std::string before = OneCamera(R"("fileBufferLength": 1024)");
    const std::string after = OneCamera(R"("fileBufferLength": 2048)");
    Result result = UnknownError;
    OpenOnce(before, true, &result);
    ASSERT_EQ(result, OK);
    const auto first = Rows(cache.Database());
    ASSERT_TRUE(first && first->size() == 1u);

    LogCapture log(Info);
    const ZemSimCounters changed = OpenOnce(after, true, &result);
    ASSERT_EQ(result, OK);
    EXPECT_TRUE(log.Has(Info, "XML Cache MISS model=ZC-2040M")) << log.Text();
    const auto second = Rows(cache.Database());
    ASSERT_TRUE(second && second->size() == 1u);
    EXPECT_NE((*second)[0].hash, (*first)[0].hash);
    EXPECT_EQ(changed.bytesRead, (*second)[0].data.size());

    const ZemSimCounters back = OpenOnce(before, true, &result);
    ASSERT_EQ(result, OK);
    EXPECT_EQ(log.Count("XML Cache MISS model=ZC-2040M"), 2);
    EXPECT_EQ(back.bytesRead, (*first)[0].data.size());
}

// Without the cache the whole file is read, and still stored.
TEST_F(Description, CacheDisabled) {
    const std::string scenario = OneCamera();
    Result result = UnknownError;
    const ZemSimCounters stored = OpenOnce(scenario, true, &result);
    ASSERT_EQ(result, OK);

    LogCapture log(Info);
    EXPECT_EQ(OpenOnce(scenario, false, &result).bytesRead, stored.bytesRead);
    EXPECT_EQ(result, OK);

    // The constructor without a choice follows the public switch.
    SetXMLCacheEnable(false);
    {
        DeviceTree tree(sim, scenario.c_str());
        ASSERT_TRUE(tree.Ok());
        sim.ResetCounters();
        Device device(tree.Iface(), 0, &result);
        EXPECT_EQ(result, OK);
        EXPECT_EQ(sim.Counters().bytesRead, stored.bytesRead);
    }
    SetXMLCacheEnable(true);
    EXPECT_EQ(log.Count("XML Cache HIT"), 0);
    EXPECT_EQ(log.Count("XML Cache MISS"), 0);
    EXPECT_EQ(log.Count("XML Cache REPLACE OK model=ZC-2040M"), 2);
}

// A cache that cannot be used behaves as a miss or a failed store; the device opens.
TEST_F(Description, UnusableCache) {
    zemtest::TempDir dir;
    const std::string plainFile = dir.Write("plain", "a file, not a folder");
    struct Case {
        const char* name;
        std::string cacheDir;
        LogLevel level;
        std::string line;
    };
    const std::string garbageDir = dir.Path() + "/garbage";
    const std::string folderDir = dir.Path() + "/folder";
    ASSERT_EQ(mkdir(garbageDir.c_str(), 0755), 0);
    dir.Write("garbage/xmlcache.db", std::string(4096, 'x'));
    ASSERT_EQ(mkdir(folderDir.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((folderDir + "/xmlcache.db").c_str(), 0755), 0);
    const Case cases[] = {
        {"not a database", garbageDir, Error, "XML Cache DB create error: file is not a database"},
        {"database that cannot be opened", folderDir, Info,
         "XML Cache DB '" + folderDir + "/xmlcache.db' open error for write"},
        {"folder that cannot be created", plainFile + "/xml", Error,
         "XML Cache dir'" + plainFile + "/xml' create error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetXMLCacheDir(c.cacheDir.c_str());
        LogCapture log(Info);
        Result result = UnknownError;
        int numFeatures = 0;
        for (int pass = 0; pass < 2; ++pass) {
            const ZemSimCounters counters = OpenOnce(OneCamera(), true, &result, &numFeatures);
            EXPECT_EQ(result, OK);
            EXPECT_GT(numFeatures, 20);
            EXPECT_GT(counters.bytesRead, 128u); // never a hit
        }
        EXPECT_TRUE(log.Has(c.level, c.line)) << log.Text();
        EXPECT_EQ(log.Count("XML Cache HIT"), 0);
    }
}

// A database that cannot be written, also by root: its journal cannot be created. SQLite
// then refuses the lookup as well (it cannot tell whether the journal is hot), so the
// open reads the whole file, the store fails, and the device opens.
TEST_F(Description, DatabaseThatCannotBeWritten) {
    const std::string scenario = OneCamera();
    Result result = UnknownError;
    const ZemSimCounters first = OpenOnce(scenario, true, &result);
    ASSERT_EQ(result, OK);
    ASSERT_EQ(mkdir((cache.Database() + "-journal").c_str(), 0755), 0);

    LogCapture log(Info);
    int numFeatures = 0;
    const ZemSimCounters second = OpenOnce(scenario, true, &result, &numFeatures);
    EXPECT_EQ(result, OK);
    EXPECT_GT(numFeatures, 20);
    EXPECT_EQ(second.bytesRead, first.bytesRead) << log.Text();
    EXPECT_TRUE(log.Has(Info, "XML Cache MISS model=ZC-2040M"));
    EXPECT_TRUE(log.HasStart(Error, "XML Cache DB create error: ")) << log.Text();
}

TEST_F(Description, HomeUnset) {
    const char* home = std::getenv("HOME");
    const std::string saved = home ? home : "";
    unsetenv("HOME");
    LogCapture log(Info);
    SetXMLCacheDir(nullptr); // back to the default, which needs HOME
    Result result = UnknownError;
    int numFeatures = 0;
    OpenOnce(OneCamera(), true, &result, &numFeatures);
    if (home) {
        setenv("HOME", saved.c_str(), 1);
    }
    EXPECT_EQ(result, OK);
    EXPECT_GT(numFeatures, 20);
    EXPECT_TRUE(log.Has(Warning, "cannot get HOME path")) << log.Text();
    EXPECT_TRUE(log.Has(Error, "XML Cache dir'' create error"));
}

} // namespace
