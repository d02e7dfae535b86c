#include "apply/FileUpload.h"

#include "GCBase/Exception.h"
#include "GenApi/INodeMap.h"
#include "GenApi/Pointer.h"
#include "ModuleLog.h"
#include "apply/CommandWait.h"

#include <algorithm>
#include <exception>
#include <optional>

namespace GenApi_3_2::Guf {

namespace {

using GenICam_3_2::gcstring;

// The file-access features of a device, all required.
struct FileAccess {
    CValuePtr selector;
    CValuePtr operationSelector;
    CValuePtr openMode;
    CRegisterPtr buffer;
    CIntegerPtr offset;
    CIntegerPtr length;
    CCommandPtr execute;
    CValuePtr status;
    CIntegerPtr result;

    explicit FileAccess(INodeMap& nodeMap)
        : selector(nodeMap.GetNode("FileSelector")),
          operationSelector(nodeMap.GetNode("FileOperationSelector")),
          openMode(nodeMap.GetNode("FileOpenMode")), buffer(nodeMap.GetNode("FileAccessBuffer")),
          offset(nodeMap.GetNode("FileAccessOffset")), length(nodeMap.GetNode("FileAccessLength")),
          execute(nodeMap.GetNode("FileOperationExecute")),
          status(nodeMap.GetNode("FileOperationStatus")),
          result(nodeMap.GetNode("FileOperationResult")) {}

    bool Complete() const {
        return selector && operationSelector && openMode && buffer && offset && length && execute &&
               status && result;
    }
};

// Why an upload stopped; becomes the exception the caller sees once the file is closed.
struct UploadFailure {
    std::string cause;
};

class Uploader {
public:
    Uploader(FileAccess& access, const std::string& fileName)
        : m_access(access), m_fileName(fileName.c_str()) {}

    void Select(const char* operation) {
        m_access.selector->FromString(m_fileName, true);
        m_access.operationSelector->FromString(operation, true);
    }

    // Executes the selected operation and waits until the device has done it.
    void Execute() {
        m_access.execute->Execute(true);
        if (!WaitUntilDone(*m_access.execute, kDefaultCommandTimeoutMs)) {
            throw UploadFailure{"the file operation did not finish in time"};
        }
    }

    std::string Status() { return m_access.status->ToString(false, true).str(); }

    void RequireSuccess(const char* operation) {
        const std::string status = Status();
        if (status != "Success") {
            throw UploadFailure{std::string(operation) + " reported status " + status};
        }
    }

    // The file must have been selected.
    void Open() {
        m_access.openMode->FromString("Write", true);
        m_access.operationSelector->FromString("Open", true);
        Execute();
        RequireSuccess("Open");
    }

    // Writes `count` bytes at `offset`; returns how many the device took (at least one).
    std::uint64_t WritePart(const std::uint8_t* bytes, std::uint64_t offset, std::uint64_t count) {
        Select("Write");
        m_access.offset->SetValue(static_cast<int64_t>(offset), true);
        m_access.length->SetValue(static_cast<int64_t>(count), true);
        // Registers are written in whole 32-bit words; the padding is zeroed so that no stale
        // bytes reach the device.
        m_padded.assign((count + 3) / 4 * 4, 0);
        std::copy(bytes, bytes + count, m_padded.begin());
        m_access.buffer->Set(m_padded.data(), static_cast<int64_t>(m_padded.size()), true);
        Execute();
        const int64_t accepted = m_access.result->GetValue(false, true);
        RequireSuccess("Write");
        if (accepted <= 0 || static_cast<std::uint64_t>(accepted) > count) {
            throw UploadFailure{"Write accepted " + std::to_string(accepted) + " of " +
                                std::to_string(count) + " bytes"};
        }
        return static_cast<std::uint64_t>(accepted);
    }

    void Close() {
        Select("Write");
        Select("Close");
        Execute();
    }

private:
    FileAccess& m_access;
    gcstring m_fileName;
    std::vector<std::uint8_t> m_padded;
};

[[noreturn]] void Fail(const char* what, const std::string& fileName, const std::string& cause) {
    FWU_LOG_ERROR("Upload to device file '%s': %s", fileName.c_str(), cause.c_str());
    GCTHROW(FileIOException, "Failed to %s device file %s", what, fileName.c_str());
}

// A failure of the payload's reading, kept apart from the device's failures.
struct PayloadFailure {
    std::exception_ptr error;
};

// Collects the streamed payload into chunks of the device's buffer and writes each.
void WriteData(Uploader& uploader, std::uint64_t chunk, const PayloadSource& payload,
               PartialProgress& progress) {
    uploader.Select("Write");
    std::vector<std::uint8_t> pending;
    pending.reserve(static_cast<std::size_t>(chunk));
    std::uint64_t written = 0;
    auto flush = [&] {
        // A device may take part of a chunk; the rest of that chunk goes next.
        for (std::uint64_t at = 0; at < pending.size();) {
            at += uploader.WritePart(pending.data() + at, written + at, pending.size() - at);
        }
        written += pending.size();
        pending.clear();
        progress.Done(written);
    };
    bool inSink = false;
    try {
        payload.stream([&](const std::uint8_t* data, std::size_t size) {
            inSink = true;
            while (size > 0) {
                const std::size_t take =
                    std::min<std::size_t>(size, static_cast<std::size_t>(chunk) - pending.size());
                pending.insert(pending.end(), data, data + take);
                data += take;
                size -= take;
                if (pending.size() == chunk) {
                    flush();
                }
            }
            inSink = false;
        });
    } catch (const GenICam_3_2::GenericException&) {
        if (inSink) {
            throw;
        }
        throw PayloadFailure{std::current_exception()};
    }
    if (!pending.empty()) {
        flush();
    }
}

} // namespace

void UploadFile(INodeMap& nodeMap, const std::string& deviceFileName, const PayloadSource& payload,
                PartialProgress& progress) {
    FileAccess access(nodeMap);
    if (!access.Complete()) {
        Fail("open", deviceFileName, "the camera lacks a file-access feature");
    }
    const int64_t bufferLength = access.buffer->GetLength();
    // A buffer whose length is no multiple of 4 would be overrun by a padded register write.
    const std::uint64_t chunk =
        bufferLength > 0 ? static_cast<std::uint64_t>(bufferLength) / 4 * 4 : 0;
    if (chunk == 0) {
        Fail("open", deviceFileName,
             "FileAccessBuffer is " + std::to_string(bufferLength) + " bytes long");
    }

    // A file the device does not offer is the file's mistake, reported as the selector
    // reports it.
    access.selector->FromString(deviceFileName.c_str(), true);
    Uploader uploader(access, deviceFileName);
    try {
        uploader.Open();
    } catch (const UploadFailure& failure) {
        Fail("open", deviceFileName, failure.cause);
    } catch (const GenICam_3_2::GenericException& e) {
        Fail("open", deviceFileName, e.GetDescription());
    }

    std::optional<std::string> cause;
    std::exception_ptr payloadError;
    try {
        WriteData(uploader, chunk, payload, progress);
    } catch (const PayloadFailure& failure) {
        payloadError = failure.error;
        cause = "the payload could not be read";
    } catch (const UploadFailure& failure) {
        cause = failure.cause;
    } catch (const GenICam_3_2::GenericException& e) {
        cause = e.GetDescription();
    }

    // The file is closed after a failed write too: the device is not left with an open file,
    // and a camera that checks its image at the close drops the incomplete one.
    std::optional<std::string> closeCause;
    try {
        uploader.Close();
        const std::string status = uploader.Status();
        if (status != "Success") {
            closeCause = "Close reported status " + status;
        }
    } catch (const UploadFailure& failure) {
        closeCause = failure.cause;
    } catch (const GenICam_3_2::GenericException& e) {
        closeCause = e.GetDescription();
    }

    if (cause) {
        if (closeCause) {
            FWU_LOG_ERROR("Closing device file '%s' after the failure: %s", deviceFileName.c_str(),
                          closeCause->c_str());
        }
        if (payloadError) {
            FWU_LOG_ERROR("Upload to device file '%s': %s", deviceFileName.c_str(), cause->c_str());
            std::rethrow_exception(payloadError);
        }
        Fail("write to", deviceFileName, *cause);
    }
    if (closeCause) {
        Fail("close", deviceFileName, *closeCause);
    }
    progress.Done(payload.size);
}

} // namespace GenApi_3_2::Guf
