// Firmware update files: their update records, the test whether a record fits a device, and
// the update of a device with a record, reported step by step through a callback.
#pragma once

#include <cstdint>

#include "ZemCam/Export.h"
#include "ZemCam/Types.h"

namespace ZemCam {

class Device;
class Interface;
class FWUpdaterImpl;
class FWUpdaterListImpl;

// The kind of an update progress report.
enum FWUpdateCallbackType : std::int32_t {
    Begin = 0,           // "Update started"; value: estimated total duration in ms
    Progress = 1,        // a step begins (its description or name); value: its duration in ms
    PartialProgress = 2, // the current step's name; value: its completion in percent, 0 to 100
    Success = 3,         // "Update OK"; value 0
    Failure = 4,         // the failure's text; value 0
};

// Receives every report of an update, on the thread that called ExecUpdate. `text` is valid
// only during the call; `userData` is the pointer given to ExecUpdate, unchanged.
using FWUpdateCallback = void (*)(FWUpdateCallbackType type, const char* text, int value,
                                  void* userData);

// One update record of an update file: its information pairs, the file it came from and its
// number among the file's valid records. Immutable once built.
class ZEMCAM_API FWUpdater {
public:
    // Reads `file` (non-null) anew and keeps its valid record number `index`. `result` (may be
    // null) receives OK, InvalidArgs (negative index, or no valid record with that number) or
    // InvalidFile (the file cannot be read). The object exists also on failure, not valid.
    FWUpdater(const char* file, int index, Result* result);
    // Takes ownership of `impl`; used by FWUpdaterList.
    explicit FWUpdater(FWUpdaterImpl* impl);
    ~FWUpdater();
    FWUpdater(const FWUpdater&) = delete;
    FWUpdater& operator=(const FWUpdater&) = delete;

    // The update file's path as given when the record was read.
    const char* GetFilename() const;
    // The record's number among the file's valid records, from 0.
    int GetIndex() const;
    // Whether the record was found and read.
    bool IsValid() const;

    // The number of information pairs.
    int GetNumInfoEntries() const;
    // Key, respectively value, of pair `i`; "" (never null) when `i` is out of range.
    const char* GetInfoKey(int i) const;
    const char* GetInfo(int i) const;
    // Value of the first pair whose key is exactly `key`; "" when there is none.
    const char* GetInfo(const char* key) const;
    // Position of the first pair whose key is exactly `key` (case-sensitive); -1 when `key` is
    // null or empty or no pair has it.
    int GetKeyIndex(const char* key) const;

    // Whether the record fits `device`, whose description must have been loaded (it may have
    // been closed since). `result` (may be null) receives OK, InvalidArgs (null device),
    // NotOpened (no description), InvalidFile (record not valid) or AccessError; false then.
    bool CheckTargetDevice(Device* device, Result* result);

    // Writes the record's firmware into device `deviceIndex` of the open `interface`, which
    // the update opens, resets and reopens itself (close your own Device object of it first).
    // Reports through `callback` (may be null) and ends with exactly one Success or Failure
    // report. Returns OK, InvalidArgs (null interface; no report), NotOpened (interface
    // closed; no report), InvalidFile (the file changed), the device's open result,
    // the failure of a reset or reopening, or IOError.
    Result ExecUpdate(Interface* interface, int deviceIndex, FWUpdateCallback callback,
                      void* userData);

private:
    FWUpdaterImpl* m_impl;
};

// The valid update records of one update file, numbered from 0 in file order. The list owns
// them until one is handed over with MoveUpdater.
class ZEMCAM_API FWUpdaterList {
public:
    // Reads `file` (null is taken as ""). `result` (may be null) receives OK or InvalidFile;
    // on InvalidFile the records read before the failure are kept.
    FWUpdaterList(const char* file, Result* result);
    // Deletes the records still in the list; handed-over records are not touched.
    ~FWUpdaterList();
    FWUpdaterList(const FWUpdaterList&) = delete;
    FWUpdaterList& operator=(const FWUpdaterList&) = delete;

    // The file name given to the constructor; "" for null.
    const char* GetFilename() const;
    // The number of records read, including those handed over.
    int GetCount() const;
    // Record `index`, still owned by the list; null when out of range or handed over.
    FWUpdater* GetUpdater(int index) const;
    // Hands record `index` over to the caller, who must delete it; its slot stays counted but
    // gives null from then on. Null when out of range or already handed over.
    FWUpdater* MoveUpdater(int index) const;

private:
    FWUpdaterListImpl* m_impl;
};

} // namespace ZemCam
