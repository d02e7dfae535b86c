/*
 * Tests the library's logging layer over log4cpp: silence when unconfigured, configuration from
 * text, from a file named by an environment variable, level filtering per category, refused
 * configurations, and first use from many threads. The library reads its configuration at first
 * use, so each body runs in a forked child through RunInChild, while the fixture gives each test a
 * fresh temporary directory for capture files, properties and log output. The parent then checks
 * the body's return value, the child's standard output and error, and the log file.
 */
#include "ChildProcess.h"

#include <Log/CLog.h>

#include <gtest/gtest.h>
#include <log4cpp/Category.hh>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

using GenICam_3_2::CLog;

namespace {

// The configuration the camera library applies when the user names no log4cpp file.
const char* const kBuiltInConfig =
    "log4cpp.rootCategory=ERROR, Console\n"
    "log4cpp.category.GenApi=ERROR, Console\n"
    "log4cpp.appender.Console=org.apache.log4cpp.ConsoleAppender\n"
    "log4cpp.appender.Console.layout=org.apache.log4cpp.PatternLayout\n"
    "log4cpp.appender.Console.layout.ConversionPattern=\n";

// Writes one message at every level to a few loggers, through each way of logging.
void LogEverywhere() {
    // Covers an empty name, names in the built-in configuration, a dotted child name and an
    // unlisted name, each through CLog::Log, every GCLOG_ macro and the category from GetLogger.
    for (const char* logger : {"", "GenApi", "FirmwareUpdater", "GenApi.Node", "Other"}) {
        CLog::Log(logger, CLog::Level::Fatal, "fatal %s", logger);
        GCLOG_ERROR(logger, "error %d", 1);
        GCLOG_WARN(logger, "warn");
        GCLOG_INFO(logger, "info");
        GCLOG_DEBUG(logger, "debug");
        CLog::GetLogger(logger)->error("direct error");
    }
}

class GenicamLog : public ::testing::Test {
protected:
    // The variable is cleared so the environment cannot configure logging; the directory name
    // joins process id and test name so tests never share files, and remove_all clears anything
    // left behind.
    void SetUp() override {
        ::unsetenv("GENICAM_LOG_CONFIG_V3_2");
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = std::filesystem::temp_directory_path() /
                ("genicam_log_" + std::to_string(::getpid()) + "_" + info->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::string Path(const char* name) const { return (m_dir / name).string(); }
    // Every test body runs through here, so each gets a process whose logging is untouched.
    ChildResult Run(const std::function<bool()>& body) const {
        return RunInChild(m_dir.string(), body);
    }

    // Properties sending the root (WARN) and "Chatty" (DEBUG) to a file as "LEVEL logger: text".
    std::string FileConfig(const std::string& logPath) const {
        // Chatty has no appender of its own and writes through the root's F by additivity, while
        // its DEBUG level passes messages the root's WARN would drop; a line reads like 'WARN
        // Quiet: kept 7 of quiet'.
        return "log4cpp.rootCategory=WARN, F\n"
               "log4cpp.category.Chatty=DEBUG\n"
               "log4cpp.appender.F=org.apache.log4cpp.FileAppender\n"
               "log4cpp.appender.F.fileName=" +
               logPath +
               "\n"
               "log4cpp.appender.F.layout=org.apache.log4cpp.PatternLayout\n"
               "log4cpp.appender.F.layout.ConversionPattern=%p %c: %m%n\n";
    }

    // A missing file gives an empty string, so comparisons fail without throwing.
    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path m_dir;
};

TEST_F(GenicamLog, UnconfiguredLoggingPrintsNothing) {
    ChildResult r = Run([] {
        LogEverywhere();
        // Nothing is enabled either, so log statements cost no formatting.
        return !CLog::IsEnabled("GenApi", CLog::Level::Fatal) &&
               !CLog::IsEnabled("", CLog::Level::Error);
    });
    EXPECT_TRUE(r.passed);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
}

TEST_F(GenicamLog, BuiltInConfigurationPrintsNothingAndLetsOnlyErrorsThrough) {
    const std::string missingDir = Path("missing");
    ChildResult r = Run([&missingDir] {
        // An unusable TMPDIR does not stop configuration from text.
        ::setenv("TMPDIR", missingDir.c_str(), 1);
        // Logging is touched once before configuring, so ConfigureFromString must still take
        // effect after first use.
        CLog::GetLogger("FirmwareUpdater");
        GenICam_3_2::CLoggerFactory* factory = CLog::GetLoggerFactory();
        if (!factory || !factory->ConfigureFromString(kBuiltInConfig)) {
            return false;
        }
        LogEverywhere();
        // GenApi is set to ERROR, so Error passes and Warn does not; FirmwareUpdater has no line
        // of its own and takes the root's ERROR, so Fatal passes and Info does not.
        return CLog::IsEnabled("GenApi", CLog::Level::Error) &&
               !CLog::IsEnabled("GenApi", CLog::Level::Warn) &&
               CLog::IsEnabled("FirmwareUpdater", CLog::Level::Fatal) &&
               !CLog::IsEnabled("FirmwareUpdater", CLog::Level::Info);
    });
    EXPECT_TRUE(r.passed);
    // The empty ConversionPattern renders even accepted messages as nothing, so both streams stay
    // empty.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
}

// The built-in configuration stays off standard error because log4cpp's ConsoleAppender
// writes to standard output; with a visible pattern that is where the messages land.
TEST_F(GenicamLog, ConsoleAppenderWritesToStandardOutput) {
    std::string config = kBuiltInConfig;
    // size() - 1 is the index of the final newline, so the pattern line becomes '=%m%n'.
    config.insert(config.size() - 1, "%m%n");
    ChildResult r = Run([&config] {
        if (!CLog::GetLoggerFactory()->ConfigureFromString(config.c_str())) {
            return false;
        }
        GCLOG_ERROR("Other", "visible %d", 1);
        GCLOG_WARN("Other", "filtered");
        return true;
    });
    EXPECT_TRUE(r.passed);
    // Other takes the root's ERROR, so only the error appears and the warning is filtered.
    EXPECT_EQ(r.out, "visible 1\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(GenicamLog, ConfigureFromStringFiltersByLevelPerCategory) {
    const std::string logPath = Path("log.txt");
    const std::string config = FileConfig(logPath);
    int evaluated = 0;
    ChildResult r = Run([&] {
        if (!CLog::GetLoggerFactory()->ConfigureFromString(config)) {
            return false;
        }
        // count() runs only if a macro formats its arguments, so evaluated counts the messages
        // actually composed.
        auto count = [&evaluated] { return ++evaluated; };
        GCLOG_INFO("Quiet", "dropped %d", count());
        // Quiet takes the root's WARN: the INFO and DEBUG messages drop and this one passes.
        GCLOG_WARN("Quiet", "kept %d of %s", 7, "quiet");
        GCLOG_DEBUG("Chatty", "chatty %d", count());
        GCLOG_DEBUG("Quiet", "dropped %d", count());
        // Chatty.Sub inherits DEBUG from Chatty, so INFO passes.
        CLog::Log("Chatty.Sub", CLog::Level::Info, "inherits %s", "DEBUG");
        // Only the message to "Chatty" was composed.
        return evaluated == 1;
    });
    EXPECT_TRUE(r.passed);
    EXPECT_EQ(ReadFile(logPath), "WARN Quiet: kept 7 of quiet\n"
                                 "DEBUG Chatty: chatty 1\n"
                                 "INFO Chatty.Sub: inherits DEBUG\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(GenicamLog, IsEnabledFollowsTheCategoryPriority) {
    struct Case {
        const char* priority;
        bool fatal, error, warn, info, debug;
    };
    // A level enables itself and every more severe one: ERROR enables Fatal and Error only.
    const std::vector<Case> cases = {
        {"FATAL", true, false, false, false, false}, {"ERROR", true, true, false, false, false},
        {"WARN", true, true, true, false, false},    {"INFO", true, true, true, true, false},
        {"DEBUG", true, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.priority);
        ChildResult r = Run([&c] {
            // log4cpp refuses properties without a root category.
            std::string text = std::string("log4cpp.rootCategory=ERROR\nlog4cpp.category.Cat=") +
                               c.priority + "\n";
            return CLog::GetLoggerFactory()->ConfigureFromString(text.c_str()) &&
                   CLog::IsEnabled("Cat", CLog::Level::Fatal) == c.fatal &&
                   CLog::IsEnabled("Cat", CLog::Level::Error) == c.error &&
                   CLog::IsEnabled("Cat", CLog::Level::Warn) == c.warn &&
                   CLog::IsEnabled("Cat", CLog::Level::Info) == c.info &&
                   CLog::IsEnabled("Cat", CLog::Level::Debug) == c.debug;
        });
        EXPECT_TRUE(r.passed);
    }
}

TEST_F(GenicamLog, FileNamedByTheVariableConfiguresAtFirstUse) {
    const std::string logPath = Path("log.txt");
    const std::string propsPath = Path("log.properties");
    // The properties file is written in the parent before the fork, so the child finds it at first
    // use.
    std::ofstream(propsPath) << FileConfig(logPath);
    ChildResult r = Run([&] {
        // Set after the library is loaded, before its first use.
        ::setenv("GENICAM_LOG_CONFIG_V3_2", propsPath.c_str(), 1);
        GCLOG_ERROR("GenApi", "from the file %d", 42);
        GCLOG_INFO("GenApi", "below WARN");
        return true;
    });
    EXPECT_TRUE(r.passed);
    // INFO is below the root's WARN, so only the error line reaches the file.
    EXPECT_EQ(ReadFile(logPath), "ERROR GenApi: from the file 42\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(GenicamLog, VariableSetAfterFirstUseIsIgnored) {
    const std::string logPath = Path("log.txt");
    const std::string propsPath = Path("log.properties");
    std::ofstream(propsPath) << FileConfig(logPath);
    ChildResult r = Run([&] {
        // This first use settles the configuration, so the variable set afterwards is never read
        // and no log file appears.
        CLog::GetLogger("FirmwareUpdater");
        ::setenv("GENICAM_LOG_CONFIG_V3_2", propsPath.c_str(), 1);
        GCLOG_ERROR("GenApi", "nowhere");
        return true;
    });
    EXPECT_TRUE(r.passed);
    EXPECT_FALSE(std::filesystem::exists(logPath));
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
}

TEST_F(GenicamLog, FirstUseFromManyThreadsConfiguresOnce) {
    const std::string logPath = Path("log.txt");
    const std::string propsPath = Path("log.properties");
    std::ofstream(propsPath) << FileConfig(logPath);
    constexpr int kThreads = 8;
    ChildResult r = Run([&] {
        ::setenv("GENICAM_LOG_CONFIG_V3_2", propsPath.c_str(), 1);
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i) {
            // Threads spin on go so that all of them reach their first log call at about the same
            // moment.
            threads.emplace_back([i, &go] {
                while (!go.load()) {
                }
                GCLOG_WARN("Thread", "thread %d", i);
            });
        }
        go = true;
        for (std::thread& t : threads) {
            t.join();
        }
        return true;
    });
    EXPECT_TRUE(r.passed);
    EXPECT_EQ(r.err, ""); // where a sanitizer would report a race
    const std::string log = ReadFile(logPath);
    for (int i = 0; i < kThreads; ++i) {
        const std::string line = "WARN Thread: thread " + std::to_string(i) + "\n";
        const auto first = log.find(line);
        EXPECT_NE(first, std::string::npos) << line;
        // A second search after the first hit must fail, so no message was written twice.
        EXPECT_EQ(log.find(line, first + 1), std::string::npos) << "twice: " << line;
    }
}

TEST_F(GenicamLog, RefusedConfigurationsReportFalseQuietly) {
    const std::string missing = Path("does-not-exist.properties");
    ChildResult r = Run([&] {
        GenICam_3_2::CLoggerFactory* factory = CLog::GetLoggerFactory();
        // Each is refused: a missing file, properties without a root category, a root naming an
        // undefined appender, and an unknown appender class; none may print to either stream.
        return !factory->ConfigureFromFile(missing.c_str()) &&
               !factory->ConfigureFromString("log4cpp.category.NoRoot=DEBUG\n") &&
               !factory->ConfigureFromString("log4cpp.rootCategory=DEBUG, Undefined\n") &&
               !factory->ConfigureFromString(
                   "log4cpp.rootCategory=DEBUG, A\n"
                   "log4cpp.appender.A=org.apache.log4cpp.NoSuchAppender\n");
    });
    EXPECT_TRUE(r.passed);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
}

} // namespace
