/*
 * Implements the two configuration calls of CLoggerFactory. Both run the first-use set-up, then
 * apply a properties file while holding ConfigurationMutex. ConfigureFromString first copies its
 * text to a uniquely named file made by mkstemp. TemporaryTextFile deletes that file when it goes
 * out of scope, which is after the configuration has read it. Every exception becomes false.
 */
#include "Log/LoggerFactory.h"

#include "FirstUse.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace GenICam_3_2 {

namespace {

// A private file holding a copy of some text, removed when it goes out of scope. log4cpp's
// property configurator reads only from a named file.
class TemporaryTextFile {
public:
    explicit TemporaryTextFile(const std::string& text) {
        const char* dir = std::getenv("TMPDIR");
        std::string pattern;
        int fd = -1;
        // $TMPDIR when it is usable, else the system's temporary folder.
        for (const char* base : {dir && *dir ? dir : nullptr, "/tmp"}) {
            if (base && fd < 0) {
                pattern = std::string(base) + "/genicam-log-XXXXXX";
                // mkstemp rewrites the six X characters in place, so pattern must be writable and
                // afterwards holds the real path.
                fd = ::mkstemp(pattern.data());
            }
        }
        if (fd < 0) {
            return;
        }
        m_path = pattern;
        bool written = WriteAll(fd, text);
        // A failed close or short write deletes the file and clears the path, so IsValid reports
        // false.
        if (::close(fd) != 0 || !written) {
            Remove();
        }
    }
    ~TemporaryTextFile() { Remove(); }
    TemporaryTextFile(const TemporaryTextFile&) = delete;
    TemporaryTextFile& operator=(const TemporaryTextFile&) = delete;

    bool IsValid() const { return !m_path.empty(); }
    const char* Path() const { return m_path.c_str(); }

private:
    static bool WriteAll(int fd, const std::string& text) {
        std::size_t done = 0;
        while (done < text.size()) {
            ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            // Any zero or negative return counts as failure, whatever errno says.
            if (n <= 0) {
                return false;
            }
            done += static_cast<std::size_t>(n);
        }
        return true;
    }
    void Remove() {
        if (!m_path.empty()) {
            ::unlink(m_path.c_str());
            m_path.clear();
        }
    }

    std::string m_path;
};

} // namespace

bool CLoggerFactory::ConfigureFromString(const gcstring& text) {
    try {
        logdetail::EnsureConfigured();
        TemporaryTextFile file(text.str());
        if (!file.IsValid()) {
            return false;
        }
        // The lock is taken only after the file is written. Because lock is declared after file,
        // the lock is released before the file is deleted.
        std::lock_guard<std::mutex> lock(logdetail::ConfigurationMutex());
        return logdetail::ApplyPropertiesFile(file.Path());
    } catch (...) {
        return false;
    }
}

bool CLoggerFactory::ConfigureFromFile(const gcstring& path) {
    try {
        logdetail::EnsureConfigured();
        std::lock_guard<std::mutex> lock(logdetail::ConfigurationMutex());
        return logdetail::ApplyPropertiesFile(path.c_str());
    } catch (...) {
        return false;
    }
}

} // namespace GenICam_3_2
