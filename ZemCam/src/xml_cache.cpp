/*
 * Keeps device description files in an SQLite database inside a cache folder, one row per vendor,
 * model, URL and three version numbers, each row also holding a 20-byte hash. Each lookup, store
 * and delete holds g_Mutex, fills in the default folder when none is set, checks that the database
 * name is a regular file, and opens a connection that the Database and Statement guards close on
 * every return. Stores create the folder and the table when they are missing, and retry for up to
 * five seconds while another process holds the database. A lookup opens the database read-only and
 * reports any failure as a miss.
 */
#include "xml_cache.h"

#include <atomic>
#include <cerrno>
#include <sqlite3.h>
#include <sys/stat.h>

#include "ZemCam/XMLCache.h"
#include "lock.h"
#include "log.h"
#include "machdep/machdep_linux.h"

namespace ZemCam {

namespace {

std::atomic<bool> UseXMLCache{true};
// Empty until initDirName or SetXMLCacheDir fills it; written only under g_Mutex.
std::string CacheDir;
Lib::DebugMutex g_Mutex;

const char* const kDatabaseName = "xmlcache.db";
// The hash is not part of the primary key, so REPLACE with a new hash overwrites the row for the
// same vendor, model, URL and version. Lookups and deletes also require the hash to match, so a
// row with another hash reads as a miss.
const char* const kCreateTable =
    "CREATE TABLE IF NOT EXISTS cache (vendor TEXT, model TEXT, url TEXT,ver_maj INTEGER, "
    "ver_min INTEGER, ver_sub INTEGER,hash BLOB, data BLOB,PRIMARY KEY (vendor, model, url, "
    "ver_maj, ver_min, ver_sub));";
const char* const kSelect = "SELECT data FROM cache WHERE vendor=? AND model=? AND url=? AND "
                            "ver_maj=? AND ver_min=? AND ver_sub=? AND hash=?;";
const char* const kDelete = "DELETE FROM cache WHERE vendor=? AND model=? AND url=? AND "
                            "ver_maj=? AND ver_min=? AND ver_sub=? AND hash=?;";
const char* const kReplace = "REPLACE INTO cache (vendor, model, url, ver_maj, ver_min, ver_sub, "
                             "hash, data) VALUES (?, ?, ?, ?, ?, ?, ?, ?)";

// Another process may hold the database for a while; a store waits for it with short
// pauses, and gives up (a failed store) rather than wait without end.
constexpr int kBusyPauseMs = 10;
constexpr int kBusyLimitMs = 5000;

bool validKey(const Lib::XMLCacheKey& key) {
    return key.vendor && key.vendor[0] && key.model && key.model[0] && key.url && key.url[0];
}

std::string databasePath() {
    return CacheDir + "/" + kDatabaseName;
}

// The database is used only when it is a regular file (or, for writing, not there yet):
// opening a FIFO or a device planted at its name would block or never end.
bool usableDatabase(const std::string& path, bool mayCreate) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        // A missing file is acceptable only when the caller may create it, which only a store may;
        // any other stat error refuses the database.
        return mayCreate && errno == ENOENT;
    }
    return S_ISREG(info.st_mode);
}

// Closes the connection whatever happened to it.
struct Database {
    sqlite3* db = nullptr;
    // Even a failed sqlite3_open_v2 usually leaves a handle that needs closing, and closing a null
    // handle does nothing, so every exit path is covered.
    ~Database() { sqlite3_close_v2(db); }
};

struct Statement {
    sqlite3_stmt* stmt = nullptr;
    // Finalizing here returns the statement's error code, which the destructor would drop;
    // clearing stmt keeps the destructor from finalizing it a second time.
    int finalize() {
        int rc = sqlite3_finalize(stmt);
        stmt = nullptr;
        return rc;
    }
    ~Statement() { sqlite3_finalize(stmt); }
};

void bindKey(sqlite3_stmt* stmt, const Lib::XMLCacheKey& key) {
    // SQLITE_STATIC means the key's strings and hash are not copied; each caller finalizes the
    // statement before its key can go out of scope.
    sqlite3_bind_text(stmt, 1, key.vendor, -1, SQLITE_STATIC);
    sqlite3_bind_text(stmt, 2, key.model, -1, SQLITE_STATIC);
    sqlite3_bind_text(stmt, 3, key.url, -1, SQLITE_STATIC);
    sqlite3_bind_int(stmt, 4, key.ver_maj);
    sqlite3_bind_int(stmt, 5, key.ver_min);
    sqlite3_bind_int(stmt, 6, key.ver_sub);
    sqlite3_bind_blob(stmt, 7, key.hash, sizeof key.hash, SQLITE_STATIC);
}

std::vector<std::uint8_t> selectData(sqlite3* db, const Lib::XMLCacheKey& key) {
    std::vector<std::uint8_t> data;
    Statement select;
    if (sqlite3_prepare_v2(db, kSelect, -1, &select.stmt, nullptr) != SQLITE_OK) {
        return data;
    }
    bindKey(select.stmt, key);
    // A busy or failed step yields an empty buffer, the same as a miss.
    if (sqlite3_step(select.stmt) == SQLITE_ROW) {
        const void* blob = sqlite3_column_blob(select.stmt, 0);
        int bytes = sqlite3_column_bytes(select.stmt, 0);
        // A stored empty blob also comes back as a miss, which is why a hit always holds at least
        // one byte.
        if (blob && bytes > 0) {
            const auto* first = static_cast<const std::uint8_t*>(blob);
            data.assign(first, first + bytes);
        }
    }
    return data;
}

// Runs a changing statement, waiting for another process's hold on the database up to the
// limit; the last step's result.
int stepWhileBusy(sqlite3_stmt* stmt) {
    // The first attempt runs without delay; the five-second limit counts from the first BUSY, with
    // a retry every 10 ms. Unsigned subtraction keeps the limit correct when GetMS wraps.
    int rc = sqlite3_step(stmt);
    const std::uint32_t start = Lib::GetMS();
    while (rc == SQLITE_BUSY && Lib::GetMS() - start < static_cast<std::uint32_t>(kBusyLimitMs)) {
        Lib::WaitMS(kBusyPauseMs);
        rc = sqlite3_step(stmt);
    }
    return rc;
}

bool replaceRow(sqlite3* db, const Lib::XMLCacheKey& key, const void* data, int size) {
    Statement replace;
    if (sqlite3_prepare_v2(db, kReplace, -1, &replace.stmt, nullptr) != SQLITE_OK) {
        return false;
    }
    bindKey(replace.stmt, key);
    sqlite3_bind_blob(replace.stmt, 8, data, size, SQLITE_STATIC);
    // && skips finalize after a failed step; the destructor then finalizes the statement and
    // discards its result.
    return stepWhileBusy(replace.stmt) == SQLITE_DONE && replace.finalize() == SQLITE_OK;
}

} // namespace

void SetXMLCacheEnable(bool enable) {
    UseXMLCache.store(enable, std::memory_order_relaxed);
}

bool GetXMLCacheEnable() {
    return UseXMLCache.load(std::memory_order_relaxed);
}

void SetXMLCacheDir(const char* dir) {
    ZEM_LOCK(g_Mutex);
    if (dir && dir[0]) {
        CacheDir = dir;
    } else {
        // Null or empty resets to the default folder. initDirName takes g_Mutex again while it is
        // already held here, so this depends on g_Mutex allowing the same thread to lock it twice.
        Lib::initDirName(true);
    }
}

const char* GetXMLCacheDir() {
    ZEM_LOCK(g_Mutex);
    // The pointer refers into CacheDir and stays valid only until the folder is changed.
    Lib::initDirName(false);
    return CacheDir.c_str();
}

namespace Lib {

std::string GetXMLCacheDirDefault() {
    std::string home;
    if (!GetHomeDir(&home)) {
        ZEM_LOG(Warning, "cannot get HOME path");
        return std::string();
    }
    return home + "/.ZemCamLib/xml";
}

void initDirName(bool force) {
    ZEM_LOCK(g_Mutex);
    if (force || CacheDir.empty()) {
        CacheDir = GetXMLCacheDirDefault();
        ZEM_LOG(Info, "XML cache path=" << CacheDir);
    }
}

std::vector<std::uint8_t> FindXMLCache(const XMLCacheKey& key, int* size) {
    ZEM_LOCK(g_Mutex);
    if (size) {
        *size = 0;
    }
    if (!validKey(key)) {
        return {};
    }
    initDirName(false);
    const std::string path = databasePath();
    std::vector<std::uint8_t> data;
    {
        Database database;
        // A lookup never creates the database; a missing file is logged and reported as a miss.
        if (!usableDatabase(path, false) ||
            sqlite3_open_v2(path.c_str(), &database.db, SQLITE_OPEN_READONLY, nullptr) !=
                SQLITE_OK) {
            ZEM_LOG(Info, "XML Cache DB '" << path << "' open error for read");
            return {};
        }
        data = selectData(database.db, key);
    }
    if (data.empty()) {
        ZEM_LOG(Info, "XML Cache MISS model=" << key.model);
        return data;
    }
    ZEM_LOG(Info, "XML Cache HIT model=" << key.model << " size=" << data.size());
    if (size) {
        *size = static_cast<int>(data.size());
    }
    return data;
}

bool AddXMLCache(const XMLCacheKey& key, const void* data, int size) {
    ZEM_LOCK(g_Mutex);
    if (!data || size < 0 || !validKey(key)) {
        return false;
    }
    initDirName(false);
    if (!MakeDir(CacheDir)) {
        ZEM_LOG(Error, "XML Cache dir'" << CacheDir << "' create error");
        return false;
    }
    const std::string path = databasePath();
    bool stored = false;
    {
        Database database;
        if (!usableDatabase(path, true) ||
            sqlite3_open_v2(path.c_str(), &database.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK) {
            ZEM_LOG(Info, "XML Cache DB '" << path << "' open error for write");
            return false;
        }
        char* message = nullptr;
        // Runs on every store, so a database file that was created empty or lost its table gets
        // the table back; IF NOT EXISTS leaves an existing table untouched.
        if (sqlite3_exec(database.db, kCreateTable, nullptr, nullptr, &message) != SQLITE_OK) {
            ZEM_LOG(Error, "XML Cache DB create error: " << (message ? message : ""));
            sqlite3_free(message);
            return false;
        }
        stored = replaceRow(database.db, key, data, size);
    }
    if (stored) {
        ZEM_LOG(Info, "XML Cache REPLACE OK model=" << key.model << " size=" << size);
    } else {
        ZEM_LOG(Info, "XML Cache REPLACE Error model=" << key.model << " size=" << size);
    }
    return stored;
}

bool RemoveXMLCache(const XMLCacheKey& key) {
    ZEM_LOCK(g_Mutex);
    if (!validKey(key)) {
        return false;
    }
    initDirName(false);
    const std::string path = databasePath();
    Database database;
    if (!usableDatabase(path, false) ||
        sqlite3_open_v2(path.c_str(), &database.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        ZEM_LOG(Info, "XML Cache DB '" << path << "' open error for delete");
        return false;
    }
    Statement remove;
    if (sqlite3_prepare_v2(database.db, kDelete, -1, &remove.stmt, nullptr) != SQLITE_OK) {
        ZEM_LOG(Info, "XML Cache DELETE Error model=" << key.model);
        return false;
    }
    bindKey(remove.stmt, key);
    // A key with no row still ends in SQLITE_DONE, so removing an absent entry returns true.
    const bool removed =
        stepWhileBusy(remove.stmt) == SQLITE_DONE && remove.finalize() == SQLITE_OK;
    ZEM_LOG(Info, "XML Cache DELETE " << (removed ? "OK" : "Error") << " model=" << key.model);
    return removed;
}

} // namespace Lib
} // namespace ZemCam
