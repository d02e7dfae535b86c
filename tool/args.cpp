/*
 * Turns command-line words into an ArgSet and prints the zemflash usage text. ParseArguments walks
 * the words: those not starting with '-', and all words after "--", are files, flags set a boolean
 * through a table, and the remaining options take the following word as their value. --config
 * reads a file whose lines become one or two words each and are fed back through ParseArguments
 * with inConfigFile set, which refuses a nested --config. Errors are printed with PrintLine and
 * make parsing return false.
 */
#include "args.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "location.h"
#include "output.h"
#include "version.h"

namespace {

// Copies of configuration-file lines; the ArgSet may point into them until the program ends.
std::deque<std::string>& configLines() {
    // A deque keeps its elements in place when more are appended, so pointers taken from earlier
    // lines stay valid.
    static std::deque<std::string> lines;
    return lines;
}

// A null shortName marks an option with only a long form.
bool check(const char* arg, const char* longName, const char* shortName) {
    return std::strcmp(arg, longName) == 0 || (shortName && std::strcmp(arg, shortName) == 0);
}

void addFile(ArgSet* args, const char* file) {
    // insert reports whether the name was new, so a repeated file is listed once, at its first
    // position.
    if (args->fileSet.insert(file).second) {
        args->files.push_back(file);
    }
}

// A whole base-10 number that fits in 32 bits; a larger one would silently choose
// another record, so it is refused like any other bad value.
bool parseIndex(const char* value, std::int32_t* index) {
    char* end = nullptr;
    // Cleared first so that an ERANGE seen below comes from this strtoll call.
    errno = 0;
    long long number = std::strtoll(value, &end, 10);
    // Rejects "" and "12x" (nothing parsed, or something left over) and 4294967296 (above
    // INT_MAX). "-3" is accepted, and because strtoll skips leading spaces, " 7" is accepted as 7.
    if (end == value || *end != '\0' || errno == ERANGE || number < INT_MIN || number > INT_MAX) {
        return false;
    }
    *index = static_cast<std::int32_t>(number);
    return true;
}

// Any other text, including Debug itself or a misspelt level, gives Debug.
ZemCam::LogLevel parseLogLevel(const char* value) {
    if (std::strcmp(value, "Critical") == 0) {
        return ZemCam::Critical;
    }
    if (std::strcmp(value, "Error") == 0) {
        return ZemCam::Error;
    }
    if (std::strcmp(value, "Warning") == 0) {
        return ZemCam::Warning;
    }
    if (std::strcmp(value, "Info") == 0) {
        return ZemCam::Info;
    }
    return ZemCam::Debug;
}

// No configuration line is longer than this: a file of one endless line would otherwise take
// all memory. It is far beyond any path or option a line can hold.
constexpr std::size_t kMaxConfigLine = 4u << 20;

// Line means a line was read, End means the stream ended with nothing read, and TooLong means the
// limit was reached.
enum class LineRead { Line, End, TooLong };

// One line without its newline; a last line without one counts too.
LineRead readLine(std::istream& in, std::string* line) {
    line->clear();
    // Characters are taken straight from the stream buffer one at a time, so no formatting or
    // whitespace skipping applies.
    std::streambuf* buf = in.rdbuf();
    for (;;) {
        int c = buf->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            // Text read before the end is returned as a Line and the next call gets End. A file
            // ending in a newline yields no empty last line.
            return line->empty() ? LineRead::End : LineRead::Line;
        }
        if (c == '\n') {
            return LineRead::Line;
        }
        // Checked before appending: a line of exactly kMaxConfigLine characters is accepted, and
        // one more character gives TooLong.
        if (line->size() >= kMaxConfigLine) {
            return LineRead::TooLong;
        }
        line->push_back(static_cast<char>(c));
    }
}

bool loadConfigFile(const char* path, ArgSet* args) {
    if (!args || !path) {
        return false;
    }
    // Only a regular file is read: a device such as /dev/zero never ends, and a FIFO can
    // block the program for ever before it has done anything.
    struct stat info {};
    std::ifstream in;
    // If stat fails or the path is not a regular file, the stream stays closed and the open error
    // below is printed.
    if (stat(path, &info) == 0 && S_ISREG(info.st_mode)) {
        in.open(path, std::ios::binary);
    }
    if (!in.is_open()) {
        PrintLine(std::string("Error: open error '") + path + "'");
        return false;
    }
    std::string line;
    for (;;) {
        LineRead read = readLine(in, &line);
        if (read == LineRead::End) {
            break;
        }
        if (read == LineRead::TooLong) {
            PrintLine(std::string("Error: too long line in config file '") + path + "'");
            return false;
        }
        // Only lines that are empty or have '#' in the first column are skipped. A '#' after
        // spaces is parsed as part of the line.
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::deque<std::string>& store = configLines();
        char* argv[2] = {nullptr, nullptr};
        int argc = 1;
        // An option line splits at its first '=' after the first character, so "--log=/tmp/a=b"
        // gives "--log" and "/tmp/a=b". A line not starting with '-' stays one word, a file name
        // even if it holds '='.
        std::size_t equals = line[0] == '-' ? line.find('=', 1) : std::string::npos;
        if (equals != std::string::npos) {
            store.push_back(line.substr(0, equals));
            argv[0] = store.back().data();
            store.push_back(line.substr(equals + 1));
            argv[1] = store.back().data();
            argc = 2;
        } else {
            store.push_back(line);
            argv[0] = store.back().data();
        }
        // Each line is parsed alone, so an option and its value must share a line: a lone "--log"
        // line is a bad option. The first failing line stops reading.
        if (!ParseArguments(argc, argv, args, true)) {
            break;
        }
    }
    return true;
}

// Options 12 to 17, which take the next argument as their value. Returns false after
// printing the message of a rejected value; sets `matched` when `arg` named one of them.
bool parseValueOption(const char* arg, const char* value, ArgSet* args, bool inConfigFile,
                      bool* matched) {
    *matched = true;
    if (check(arg, "--device", "-d")) {
        int interfaceNo = 0;
        int deviceNo = 0;
        if (!ParseLocation(value, &interfaceNo, &deviceNo)) {
            PrintLine(std::string("Error: bad device number '") + value + "'");
            return false;
        }
        std::pair<std::int32_t, std::int32_t> location(interfaceNo, deviceNo);
        // A location already given is not added twice, and the first order is kept.
        if (args->deviceSet.insert(location).second) {
            args->devices.push_back(location);
        }
        return true;
    }
    if (check(arg, "--cti-file", "-t")) {
        // A non-null ctiFile means one was already given, from the command line or a config file.
        if (args->ctiFile) {
            PrintLine("Error: only one cti-file can be specified");
            return false;
        }
        args->ctiFile = value;
        return true;
    }
    if (check(arg, "--index", "-i")) {
        // indexGiven, not the index value, records the option, since 0 or any negative number is a
        // valid index.
        if (args->indexGiven) {
            PrintLine("Error: only one index can be specified");
            return false;
        }
        if (!parseIndex(value, &args->index)) {
            PrintLine("Error: bad data index");
            return false;
        }
        args->indexGiven = true;
        return true;
    }
    if (check(arg, "--log", nullptr)) {
        // --log and --log-level may repeat, and the last value wins.
        args->logFile = value;
        return true;
    }
    if (check(arg, "--log-level", nullptr)) {
        args->logLevel = parseLogLevel(value);
        return true;
    }
    if (check(arg, "--config", "-c")) {
        // Config files are read only one level deep, which also stops a file from loading itself.
        if (inConfigFile) {
            PrintLine("Error: can not load config file recursively");
            return false;
        }
        return loadConfigFile(value, args);
    }
    *matched = false;
    return true;
}

// Options 2 to 11, which take no value. False when `arg` is none of them.
bool parseFlagOption(const char* arg, ArgSet* args) {
    struct Flag {
        const char* longName;
        const char* shortName;
        // Pointer to the ArgSet member to set, so one loop serves every flag.
        bool ArgSet::*field;
    };
    static const Flag flags[] = {
        {"--device-list", "-l", &ArgSet::deviceList},
        {"--file-info", "-f", &ArgSet::fileInfo},
        {"--update", "-u", &ArgSet::update},
        {"--help", "-h", &ArgSet::help},
        {"--no-test", "-n", &ArgSet::noTest},
        {"--ignore-version", "-v", &ArgSet::ignoreVersion},
        {"--no-prompt", "-y", &ArgSet::noPrompt},
        {"--silent", "-s", &ArgSet::silent},
        {"--all-info", "-a", &ArgSet::allInfo},
        {"--match-only", "-m", &ArgSet::matchOnly},
    };
    for (const Flag& flag : flags) {
        if (check(arg, flag.longName, flag.shortName)) {
            args->*flag.field = true;
            return true;
        }
    }
    return false;
}

} // namespace

// Parsing begins at argv[0], which is why config lines can pass their option there.
bool ParseArguments(int argc, char** argv, ArgSet* args, bool inConfigFile) {
    if (!args) {
        return false;
    }
    int i = 0;
    while (i < argc) {
        // A null entry counts as an empty word, which is then taken as a file.
        const char* arg = argv[i] ? argv[i] : "";
        // endOfOptions lives in the ArgSet, so after "--" every later word, even in later config
        // lines, is a file.
        if (args->endOfOptions || arg[0] != '-') {
            addFile(args, arg);
            ++i;
            continue;
        }
        if (check(arg, "--", nullptr)) {
            args->endOfOptions = true;
            ++i;
            continue;
        }
        if (parseFlagOption(arg, args)) {
            ++i;
            continue;
        }
        // An unknown word starting with '-' as the last argument is reported here, before any
        // value option is tried.
        if (i + 1 >= argc) {
            PrintLine(std::string("Error: bad option '") + arg + "'");
            return false;
        }
        const char* value = argv[i + 1] ? argv[i + 1] : "";
        bool matched = false;
        if (!parseValueOption(arg, value, args, inConfigFile, &matched)) {
            return false;
        }
        if (!matched) {
            PrintLine(std::string("Error: bad option '") + arg + "'");
            return false;
        }
        i += 2;
    }
    return true;
}

// Prints the help with the name the program was run under, or zemflash when argv0 is null or
// empty.
void Usage(const char* argv0) {
    std::string name = "zemflash";
    if (argv0 && argv0[0] != '\0') {
        name = argv0;
        // The text after the last "/" that has something after it.
        std::size_t slash = name.find_last_of('/');
        // Trailing slashes are passed over: "/usr/bin/zemflash/" gives "zemflash/", while "/"
        // alone has no later text and stays "/".
        while (slash != std::string::npos && slash + 1 >= name.size()) {
            slash = slash == 0 ? std::string::npos : name.find_last_of('/', slash - 1);
        }
        if (slash != std::string::npos) {
            name = name.substr(slash + 1);
        }
    }
    const std::string version = zemflash::kVersion;
    const std::string lines[] = {
        "ZEM GenICam firmupdate program Ver " + version,
        "",
        "Usage: " + name + " 'operation' [options] [args..]",
        "",
        "Available operaion:",
        "",
        "--device-list,  -l",
        "    => show device informations.",
        "",
        "--file-info,    -f     'update_files...'",
        "    => show update file informations and matching test with devices.",
        "       options:",
        "          --device,         -d  <devNo>     target device to matching test",
        "                                               (default: all devices)",
        "          --no-test,        -n              do not matching test",
        "          --ignore-version, -v              do no skip when version is same",
        "          --all-info,       -a              show all informations",
        "          --matched-only,   -m              show only matched data",
        "",
        "--update,       -u     'update_file'",
        "    => execute update with <update_file>",
        "       options:",
        "          --device,         -d  <devNo>     target device",
        "                                                (default: first found device)",
        "          --ignore-version, -v              do no skip when version is same",
        "          --index,          -i  <index>     data index in update file",
        "                                                (default: first match data)",
        "          --no-prompt,      -y              do not ask for confirmation",
        "          --silent,         -s              silent mode (-y is implicity set)",
        "",
        "--help,         -h",
        "    => show this message.",
        "",
        "",
        "<devNo> format is <deviceNo> or <interfaceNo>:<deviceNo>",
        "        when deviceNo only, interfaceNo is 0",
        "        example:",
        "              -d 1:2  => interfaceNo is 1, deviceNo is 2",
        "              -d 3    => interfaceNo is 0, deviceNo is 3",
        "",
        "",
        "common options:",
        "          --cti-file,       -t  <cti_file>  transport layer producer file (.cti)",
        "          --log                 <log_file>  write log to <log_file>.<processID>.csv",
        "                                               (default: not output)",
        "          --log-level           <level>     log level, <level> is",
        "                                               Debug|Info|Warning|Error|Critical",
        "                                               (default: Debug)",
        "          --config,         -c  <cfg_file>  read config from <cfg_file>",
        "",
        "if -t option is not specified, refer environment variable 'ZEMCAM_CTI'",
        "",
    };
    // Each line goes out through PrintLine, the same path as the error messages.
    for (const std::string& line : lines) {
        PrintLine(line);
    }
}
