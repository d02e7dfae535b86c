/*
 * Tests the flash tool's argument parser by calling ParseArguments directly with its output stream
 * redirected into a string, so each case checks both the filled ArgSet and the exact message
 * printed. The cases cover rejected options and values, operands and devices given more than once,
 * log level names, config files loaded with -c, and the usage text. Config tests write their files
 * into a TempDir fixture that is removed after each test.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "args.h"
#include "output.h"
#include "tempdir.h"

namespace {

// Parses `argv` with the program's stream captured; returns what it printed.
struct Parsed {
    bool ok;
    std::string out;
    // Holds pointers into the strings that parse keeps alive.
    ArgSet args;
};

Parsed parse(std::vector<std::string> argv, bool inConfig = false) {
    static std::vector<std::vector<std::string>> keep; // the ArgSet points into the arguments
    keep.push_back(std::move(argv));
    // Growing keep moves whole inner vectors, which leaves each string buffer, and so each
    // pointer, where it is.
    std::vector<char*> ptrs;
    for (auto& a : keep.back()) {
        ptrs.push_back(a.data());
    }
    std::ostringstream out;
    // The stream is set only for the call and reset to null afterwards, so nothing later writes
    // into the local ostringstream once it is gone.
    g_OutStream = &out;
    Parsed p;
    // No program name is passed, so the first element is already parsed as an argument.
    p.ok = ParseArguments(static_cast<int>(ptrs.size()), ptrs.data(), &p.args, inConfig);
    g_OutStream = nullptr;
    p.out = out.str();
    return p;
}

std::vector<std::string> files(const ArgSet& a) {
    // Copies into strings so the comparisons are by content.
    return {a.files.begin(), a.files.end()};
}

TEST(ParseArguments, RejectionsPrintOneMessage) {
    struct Case {
        std::vector<std::string> argv;
        std::string message;
    };
    // A lone "-d" is reported as a bad option rather than a missing value, and "-lf" shows that
    // short options cannot be combined. -t and --cti-file count as the same option. 4294967296 is
    // 2^32, one past the unsigned 32-bit range. A -c file that does not exist gives an open error.
    const Case cases[] = {
        {{"-d"}, "Error: bad option '-d'\n"},
        {{"--matched-only"}, "Error: bad option '--matched-only'\n"},
        {{"--matched-only", "x"}, "Error: bad option '--matched-only'\n"},
        {{"--cti-file=a.cti"}, "Error: bad option '--cti-file=a.cti'\n"},
        {{"-"}, "Error: bad option '-'\n"},
        {{"-", "x"}, "Error: bad option '-'\n"},
        {{"-lf"}, "Error: bad option '-lf'\n"},
        {{"-d", "1:"}, "Error: bad device number '1:'\n"},
        {{"-d", "a"}, "Error: bad device number 'a'\n"},
        {{"-d", ""}, "Error: bad device number ''\n"},
        {{"-t", "a", "--cti-file", "b"}, "Error: only one cti-file can be specified\n"},
        {{"-i", "1", "-i", "1"}, "Error: only one index can be specified\n"},
        {{"-i", "3x"}, "Error: bad data index\n"},
        {{"-i", "x"}, "Error: bad data index\n"},
        {{"-i", ""}, "Error: bad data index\n"},
        {{"-i", "4294967296"}, "Error: bad data index\n"},
        {{"-c", "whatever"}, "Error: open error 'whatever'\n"},
    };
    for (const Case& c : cases) {
        Parsed p = parse(c.argv);
        EXPECT_FALSE(p.ok) << c.argv[0];
        EXPECT_EQ(p.out, c.message) << c.argv[0];
    }
    // With inConfig true, -c is refused for recursion before any file is opened, which is why
    // x.cfg need not exist.
    EXPECT_EQ(parse({"-c", "x.cfg"}, true).out, "Error: can not load config file recursively\n");
}

TEST(ParseArguments, AcceptedArgumentsFillTheRecord) {
    // Each flag sets one boolean, and a successful parse prints nothing.
    Parsed p = parse({"-l", "-f", "-u", "-h", "-n", "-v", "-a", "-y", "-s", "-m", "--no-test"});
    ASSERT_TRUE(p.ok);
    EXPECT_TRUE(p.args.deviceList && p.args.fileInfo && p.args.update && p.args.help &&
                p.args.noTest && p.args.ignoreVersion && p.args.allInfo && p.args.noPrompt &&
                p.args.silent && p.args.matchOnly);
    EXPECT_EQ(p.out, "");

    // "1:2" given twice and " 1: 2" with spaces collapse to one entry, "-d 2" adds none, and a.bin
    // given twice is kept once in first order. Leading spaces in " 7" are accepted, and the last
    // --log wins.
    p = parse({"-d",     "1:2", "-d",    "1:2",   "-d",    "2",     "-d",
               "0:2",    "-d",  " 1: 2", "a.bin", "a.bin", "b.bin", "-t",
               "-x.cti", "-i",  " 7",    "--log", "l1",    "--log", "l2"});
    ASSERT_TRUE(p.ok) << p.out;
    using Loc = std::pair<std::int32_t, std::int32_t>;
    EXPECT_EQ(p.args.devices, (std::vector<Loc>{{1, 2}, {0, 2}}));
    EXPECT_EQ(files(p.args), (std::vector<std::string>{"a.bin", "b.bin"}));
    EXPECT_STREQ(p.args.ctiFile, "-x.cti"); // a value is taken unchanged, even with "-"
    EXPECT_EQ(p.args.index, 7);
    EXPECT_TRUE(p.args.indexGiven);
    EXPECT_STREQ(p.args.logFile, "l2");

    // "-1" is taken as the index value. After "--", "-l", the empty string and a second "--" all
    // become operands.
    p = parse({"-i", "-1", "--", "-l", "", "--"});
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.args.index, -1);
    EXPECT_FALSE(p.args.deviceList);
    EXPECT_EQ(files(p.args), (std::vector<std::string>{"-l", "", "--"}));

    EXPECT_TRUE(parse({"-n"}).ok);
    EXPECT_TRUE(parse({}).ok);
    // A zero count with null argv and a null ArgSet is rejected.
    EXPECT_FALSE(ParseArguments(0, nullptr, nullptr, false));
}

TEST(ParseArguments, LogLevelNamesAreExact) {
    // Each case first sets Error and then a second --log-level that replaces it. Names match with
    // case, and any other name, such as "None" or "info", gives Debug instead of an error.
    const std::pair<const char*, ZemCam::LogLevel> cases[] = {
        {"Critical", ZemCam::Critical}, {"Error", ZemCam::Error}, {"Warning", ZemCam::Warning},
        {"Info", ZemCam::Info},         {"Debug", ZemCam::Debug}, {"debug", ZemCam::Debug},
        {"None", ZemCam::Debug},        {"info", ZemCam::Debug},
    };
    for (const auto& c : cases) {
        Parsed p = parse({"--log-level", "Error", "--log-level", c.first});
        ASSERT_TRUE(p.ok);
        EXPECT_EQ(p.args.logLevel, c.second) << c.first;
    }
}

TEST(ParseArguments, StopsAtTheFirstRejectedArgument) {
    // The failing "-d x" stops the parse: "-l" before it took effect and "-f" after it did not.
    Parsed p = parse({"-l", "-d", "x", "-f"});
    EXPECT_FALSE(p.ok);
    EXPECT_TRUE(p.args.deviceList);
    EXPECT_FALSE(p.args.fileInfo);
}

TEST(ParseArguments, HugeArgumentsAreHandled) {
    const std::string big(1 << 20, 'a');
    // The megabyte operand is kept as a file, and "-" plus big is rejected with its whole text
    // quoted. The 21 characters of the message shell plus 1048576 plus 1 for the dash give
    // 1048598.
    Parsed p = parse({big, "-" + big});
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.out.size(), std::string("Error: bad option ''\n").size() + big.size() + 1);
    EXPECT_EQ(p.args.files.size(), 1u);
}

class ConfigFile : public ::testing::Test {
protected:
    zemtest::TempDir dir;
};

TEST_F(ConfigFile, LinesAreSplitAtTheFirstEqualsAndFedToTheParser) {
    // The comment and blank lines are skipped, and "--cti-file" keeps the "=" in its value.
    // --no-test takes no value, so "yes" becomes an operand. The line with a leading space and the
    // mid-line "#" line are operands too. The last line has no newline, and -f comes from the
    // command line after the file.
    const std::string cfg = dir.Write("a.cfg", "# comment\n"
                                               "\n"
                                               "--cti-file=/opt/p=roducer.cti\n"
                                               "--no-test=yes\n"
                                               " --device-list\n"
                                               "update.bin\n"
                                               "x # not a comment\n"
                                               "-d=1:2");
    Parsed p = parse({"-c", cfg, "-f"});
    ASSERT_TRUE(p.ok) << p.out;
    EXPECT_STREQ(p.args.ctiFile, "/opt/p=roducer.cti");
    EXPECT_TRUE(p.args.noTest);
    EXPECT_FALSE(p.args.deviceList);
    EXPECT_TRUE(p.args.fileInfo);
    EXPECT_EQ(files(p.args), (std::vector<std::string>{"yes", " --device-list", "update.bin",
                                                       "x # not a comment"}));
    using Loc = std::pair<std::int32_t, std::int32_t>;
    EXPECT_EQ(p.args.devices, (std::vector<Loc>{{1, 2}}));
}

TEST_F(ConfigFile, CarriageReturnsStayInTheValues) {
    const std::string cfg = dir.Write("crlf.cfg", "--cti-file=p.cti\r\n-l\r\n");
    Parsed p = parse({"-c", cfg});
    // "-l\r" is not an option and has no value after it.
    EXPECT_TRUE(p.ok);
    // Lines split only at "\n", so the "\r" stays in the value. The parse still succeeds although
    // an error was printed.
    EXPECT_STREQ(p.args.ctiFile, "p.cti\r");
    EXPECT_FALSE(p.args.deviceList);
    EXPECT_EQ(p.out, "Error: bad option '-l\r'\n");
}

TEST_F(ConfigFile, RejectedLineEndsTheFileButNotTheCommandLine) {
    const std::string cfg = dir.Write("r.cfg", "-n\n-c=other.cfg\n-a\n");
    // Inside r.cfg, -n applies, the -c line is refused as recursion and ends the file so -a is
    // skipped, and then the command line continues with -m.
    Parsed p = parse({"-c", cfg, "-m"});
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.out, "Error: can not load config file recursively\n");
    EXPECT_TRUE(p.args.noTest);
    EXPECT_FALSE(p.args.allInfo);
    EXPECT_TRUE(p.args.matchOnly);
}

TEST_F(ConfigFile, OnlyOneRulesCountBothSources) {
    const std::string cfg = dir.Write("t.cfg", "--cti-file=a.cti\n--index=2\n");
    // The one-only rules count the file and the command line together, in either order.
    Parsed p = parse({"-t", "b.cti", "-c", cfg});
    EXPECT_EQ(p.out, "Error: only one cti-file can be specified\n");
    p = parse({"-c", cfg, "-i", "3"});
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.out, "Error: only one index can be specified\n");
    // "--" in a file makes every later argument an operand, on the command line too.
    const std::string end = dir.Write("end.cfg", "--\n-l\n");
    p = parse({"-c", end, "-f"});
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(files(p.args), (std::vector<std::string>{"-l", "-f"}));
}

TEST_F(ConfigFile, NulBytesLongLinesAndNoFinalNewline) {
    std::string content = "-n";
    content += '\0';
    // The NUL byte cuts the first line to "-n", the 1 MiB line of "z" becomes one operand, and the
    // final "-a" has no newline.
    content += "ignored\n" + std::string(1 << 20, 'z') + "\n-a";
    const std::string cfg = dir.Write("odd.cfg", content);
    Parsed p = parse({"-c", cfg});
    ASSERT_TRUE(p.ok) << p.out.substr(0, 100);
    EXPECT_TRUE(p.args.noTest); // the text ends at the NUL byte
    EXPECT_TRUE(p.args.allInfo);
    ASSERT_EQ(p.args.files.size(), 1u);
    EXPECT_EQ(std::string(p.args.files[0]).size(), 1u << 20);
}

TEST_F(ConfigFile, OnlyRegularFilesOfBoundedLinesAreRead) {
    const std::string fifo = dir.Path() + "/fifo.cfg";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Each of these would hang the program or fill its memory if it were read.
    for (const std::string& path : {std::string("/dev/zero"), fifo, dir.Path()}) {
        // /dev/zero, a FIFO and a directory each fail with an open error. Unlike a refused line
        // inside a file, this stops the whole parse, so the later -l is not applied.
        Parsed p = parse({"-c", path, "-l"});
        EXPECT_FALSE(p.ok) << path;
        EXPECT_EQ(p.out, "Error: open error '" + path + "'\n");
        EXPECT_FALSE(p.args.deviceList);
    }
    // A line of exactly 4u<<20, that is 4194304 bytes, is accepted as one operand, and one byte
    // more is refused.
    const std::string longest = dir.Write("longest.cfg", "-n\n" + std::string(4u << 20, 'x'));
    Parsed p = parse({"-c", longest});
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.args.files.size(), 1u);
    const std::string tooLong =
        dir.Write("long.cfg", "-n\n" + std::string((4u << 20) + 1, 'x') + "\n-a\n");
    // The over-long line stops everything: the "-n" before it applies, but the "-a" after it and
    // the "-l" on the command line do not.
    p = parse({"-c", tooLong, "-l"});
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.out, "Error: too long line in config file '" + tooLong + "'\n");
    EXPECT_TRUE(p.args.noTest);
    EXPECT_FALSE(p.args.allInfo);
    EXPECT_FALSE(p.args.deviceList);
}

TEST(ParseArguments, ManyRepeatedOperandsAndDevicesKeepTheirFirstOrder) {
    std::vector<std::string> argv;
    // Two rounds of the same 50000 operands and device values must collapse to 50000 files in
    // first-seen order and two devices.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 50000; ++i) {
            argv.push_back("f" + std::to_string(i));
        }
        argv.insert(argv.end(), {"-d", "1:2", "-d", "2", "-d", "0:2"});
    }
    Parsed p = parse(argv);
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(p.args.files.size(), 50000u);
    EXPECT_STREQ(p.args.files.front(), "f0");
    EXPECT_STREQ(p.args.files.back(), "f49999");
    EXPECT_EQ(p.args.devices, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 2}, {0, 2}}));
}

TEST(Usage, ProgramNameAndText) {
    std::ostringstream out;
    g_OutStream = &out;
    // Each call prints 52 lines, and the third holds the name after the last slash, such as "fw".
    // A null or empty name falls back to zemflash, and a trailing slash is kept, so "dir/prog/"
    // gives "prog/".
    Usage("/usr/local/bin/fw");
    Usage(nullptr);
    Usage("");
    Usage("dir/prog/");
    g_OutStream = nullptr;
    std::istringstream in(out.str());
    std::vector<std::string> thirdLines;
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        // n%52==2 picks the third line of each 52-line block.
        if (n++ % 52 == 2) {
            thirdLines.push_back(line);
        }
    }
    EXPECT_EQ(thirdLines, (std::vector<std::string>{
                              "Usage: fw 'operation' [options] [args..]",
                              "Usage: zemflash 'operation' [options] [args..]",
                              "Usage: zemflash 'operation' [options] [args..]",
                              "Usage: prog/ 'operation' [options] [args..]",
                          }));
    // Each of the four calls printed exactly 52 lines.
    EXPECT_EQ(n, 4 * 52);
}

} // namespace
