// genicam-dump: loads a camera description (plain or zipped XML) into our node map and
// prints its features, their values through a memory-backed port, or load timings, in the
// formats of the Aravis-based arv-oracle so that the two can be compared line by line.
#include "MemoryImage.h"

#include <GenApi/GenApi.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <sys/resource.h>
#include <vector>

using namespace GenApi;

namespace {

// Exit codes shared with the usage text: 2 for unreadable or unusable input, 3 when the library's
// error text names an XML error, 64 for bad arguments.
constexpr int kExitInput = 2;
constexpr int kExitXml = 3;
constexpr int kExitUsage = 64;

void usage(FILE* out) {
    std::fputs("usage: genicam-dump load     FILE.xml|FILE.zip [N=20]         [--skip-preamble]\n"
               "       genicam-dump features FILE.xml|FILE.zip [--all]            "
               "[--skip-preamble]\n"
               "       genicam-dump values   FILE.xml|FILE.zip [MEMORY_IMAGE] [--all] "
               "[--skip-preamble]\n"
               "MEMORY_IMAGE: text lines 'ADDRESS HEXBYTES' / 'ADDRESS \"text\"', or raw "
               "FILE.bin[@BASE]\n"
               "exit codes: 0 ok, 2 bad input / not a GenICam document / no Root,\n"
               "            3 XML not well-formed, 64 usage\n",
               out);
}

// The raw bytes of the description and whether they start with the zip local-file signature.
struct Input {
    std::string data;
    bool zipped = false;
};

bool readInput(const std::string& path, bool skipPreamble, Input& in) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        std::fprintf(stderr, "genicam-dump: %s: cannot read the file\n", path.c_str());
        return false;
    }
    in.data.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    // A zip is recognised by its first four bytes "PK\3\4", not by the file name.
    in.zipped = in.data.size() >= 4 && std::memcmp(in.data.data(), "PK\3\4", 4) == 0;
    if (skipPreamble && !in.zipped) {
        std::size_t decl = in.data.find("<?xml");
        // A UTF-8 byte-order mark directly before '<?xml' is not a preamble and stays; any other
        // bytes before the first '<?xml' are dropped, while a file without '<?xml' is left whole.
        bool bomOnly = decl == 3 && in.data.compare(0, 3, "\xEF\xBB\xBF") == 0;
        if (decl != std::string::npos && decl > 0 && !bomOnly) {
            std::fprintf(stderr, "genicam-dump: --skip-preamble dropped %zu bytes before '<?xml'\n",
                         decl);
            in.data.erase(0, decl);
        }
    }
    return true;
}

// Callers delete the returned map, directly or through unique_ptr; parse failures reach them as
// GenericException, which they catch.
INodeMap* createMap(const Input& in) {
    CNodeMapFactory factory(in.zipped ? ContentType_ZippedXml : ContentType_Xml, in.data.data(),
                            in.data.size());
    return factory.CreateNodeMap("Device");
}

// Loads the description; on failure prints the reason and sets the exit code.
std::unique_ptr<INodeMap> loadOrFail(const std::string& path, const Input& in, int& rc) {
    try {
        return std::unique_ptr<INodeMap>(createMap(in));
    } catch (const GenICam::GenericException& e) {
        std::fprintf(stderr, "genicam-dump: %s: %s\n", path.c_str(), e.GetDescription());
        // The exit code is chosen from the description text: one containing "XML error" gives 3,
        // any other failure 2.
        rc = std::strstr(e.GetDescription(), "XML error") != nullptr ? kExitXml : kExitInput;
        return nullptr;
    }
}

// Escapes backslash, tab, newline, carriage return and other control bytes so each printed record
// stays on one tab-separated line; e.g. byte 0x01 prints as \x01. Bytes from 0x80 up pass through
// unchanged.
void printEscaped(const std::string& s) {
    for (unsigned char c : s) {
        switch (c) {
        case '\\':
            std::fputs("\\\\", stdout);
            break;
        case '\t':
            std::fputs("\\t", stdout);
            break;
        case '\n':
            std::fputs("\\n", stdout);
            break;
        case '\r':
            std::fputs("\\r", stdout);
            break;
        default:
            if (c < 0x20 || c == 0x7f) {
                std::printf("\\x%02x", c);
            } else {
                std::fputc(c, stdout);
            }
        }
    }
}

// Node kinds that Aravis 0.8 does not know; it drops them, so the listing does too.
bool unknownToAravis(INode* node) {
    // Matched against the node's element kind as text, not its interface type.
    static const std::set<std::string> legacy = {"Node",   "ConfRom",        "TextDesc",
                                                 "IntKey", "AdvFeatureLock", "SmartFeature"};
    return legacy.count(node->GetNodeKind().str()) != 0;
}

// Names the principal interface in the listing's vocabulary; any interface not listed prints as
// "Other".
const char* kindOf(INode* node) {
    switch (node->GetPrincipalInterfaceType()) {
    case intfICategory:
        return "Category";
    case intfIEnumEntry:
        return "EnumEntry";
    case intfIEnumeration:
        return "Enumeration";
    case intfICommand:
        return "Command";
    case intfIBoolean:
        return "Boolean";
    case intfIPort:
        return "Port";
    case intfIString:
        return "String";
    case intfIFloat:
        return "Float";
    case intfIInteger:
        return "Integer";
    case intfIRegister:
        return "Register";
    default:
        return "Other";
    }
}

// The Name attribute of an entry, as written in the description.
std::string entryName(INode* entry, const std::string& enumeration) {
    // E.g. entry node "EnumEntry_PixelFormat_Mono8" of enumeration "PixelFormat" gives "Mono8";
    // names without that prefix are returned whole.
    std::string name = entry->GetName().str();
    std::string prefix = "EnumEntry_" + enumeration + "_";
    return name.compare(0, prefix.size(), prefix) == 0 ? name.substr(prefix.size()) : name;
}

// Depth-first, pre-order from Root in category order; each name once.
bool collect(INodeMap& map, bool all, std::vector<INode*>& order) {
    std::set<std::string> seen;
    // With --all every node of the map is listed in GetNodes order, minus enum entries and the
    // unknown kinds, and success is certain.
    if (all) {
        NodeList_t nodes;
        map.GetNodes(nodes);
        for (INode* n : nodes) {
            if (n->GetPrincipalInterfaceType() == intfIEnumEntry || unknownToAravis(n)) {
                continue;
            }
            if (seen.insert(n->GetName().str()).second) {
                order.push_back(n);
            }
        }
        return true;
    }
    INode* root = map.GetNode("Root");
    // Without a Root category there is nothing to walk; callers report it as bad input.
    if (root == nullptr || root->GetPrincipalInterfaceType() != intfICategory) {
        return false;
    }
    std::vector<INode*> stack{root};
    while (!stack.empty()) {
        INode* n = stack.back();
        stack.pop_back();
        // A node reached through several categories is listed only at its first visit, which also
        // ends cycles.
        if (!seen.insert(n->GetName().str()).second) {
            continue;
        }
        order.push_back(n);
        if (auto* cat = dynamic_cast<ICategory*>(n)) {
            NodeList_t features;
            cat->GetFeatures(features);
            // Features are pushed in reverse so the first one is popped first, giving category
            // order: Root with features A, B lists Root, A, A's subtree, then B.
            for (auto it = features.rbegin(); it != features.rend(); ++it) {
                if (unknownToAravis(*it)) {
                    std::fprintf(stderr,
                                 "genicam-dump: warning: category '%s' lists unknown "
                                 "node '%s'\n",
                                 n->GetName().c_str(), (*it)->GetName().c_str());
                    continue;
                }
                stack.push_back(*it);
            }
        }
    }
    return true;
}

int modeFeatures(const std::string& path, const Input& in, bool all) {
    int rc = 0;
    std::unique_ptr<INodeMap> map = loadOrFail(path, in, rc);
    if (!map) {
        return rc;
    }
    std::vector<INode*> order;
    if (!collect(*map, all, order)) {
        std::fprintf(stderr, "genicam-dump: %s: no Category named 'Root' in the document\n",
                     path.c_str());
        return kExitInput;
    }
    // One line per node: escaped name, tab, kind, and for enumerations a tab and the
    // comma-separated entry names.
    for (INode* n : order) {
        printEscaped(n->GetName().str());
        std::printf("\t%s", kindOf(n));
        if (auto* e = dynamic_cast<IEnumeration*>(n)) {
            NodeList_t entries;
            e->GetEntries(entries);
            std::fputc('\t', stdout);
            for (std::size_t i = 0; i < entries.size(); ++i) {
                if (i > 0) {
                    std::fputc(',', stdout);
                }
                printEscaped(entryName(entries[i], n->GetName().str()));
            }
        }
        std::fputc('\n', stdout);
    }
    return 0;
}

// Prints name, kind and either the access mode, "OK" with the value, or "ERR" with the library's
// message; any GenericException while reading ends up as ERR on the same line.
void printValue(INode* n) {
    printEscaped(n->GetName().str());
    std::printf("\t%s\t", kindOf(n));
    try {
        EAccessMode am = n->GetAccessMode();
        // Nodes that are not readable print their mode instead of a value, so no value read is
        // attempted for them.
        if (am == NI || am == NA || am == WO) {
            std::fputs(am == NI ? "NI" : am == NA ? "NA" : "WO", stdout);
            std::fputc('\n', stdout);
            return;
        }
        std::string text;
        // An enumeration prints the symbolic name of the entry whose value the node reads, or ERR
        // when no entry has it.
        if (auto* e = dynamic_cast<IEnumeration*>(n)) {
            int64_t v = e->GetIntValue();
            IEnumEntry* entry = e->GetEntry(v);
            if (entry == nullptr) {
                std::printf("ERR\tno EnumEntry has value %lld\n", static_cast<long long>(v));
                return;
            }
            text = entry->GetSymbolic().str();
        } else if (auto* b = dynamic_cast<IBoolean*>(n)) {
            text = b->GetValue() ? "true" : "false";
        } else if (auto* s = dynamic_cast<IString*>(n)) {
            text = s->GetValue().str();
        } else if (auto* f = dynamic_cast<IFloat*>(n)) {
            // IValue's string form of a float is the shortest round-trip form.
            text = dynamic_cast<IValue*>(n)->ToString().str();
            (void)f;
        } else if (auto* i = dynamic_cast<IInteger*>(n)) {
            text = std::to_string(i->GetValue());
        }
        // A node matching none of these casts prints OK with an empty value.
        std::fputs("OK\t", stdout);
        printEscaped(text);
    } catch (const GenICam::GenericException& e) {
        std::fputs("ERR\t", stdout);
        printEscaped(e.GetDescription());
    }
    std::fputc('\n', stdout);
}

int modeValues(const std::string& path, const Input& in, const char* memSpec, bool all) {
    MemoryImage memory;
    // Without a memory image every connected port reads zeros.
    if (memSpec != nullptr) {
        std::string error;
        if (!memory.Load(memSpec, error)) {
            std::fprintf(stderr, "genicam-dump: %s\n", error.c_str());
            return kExitInput;
        }
    }
    int rc = 0;
    std::unique_ptr<INodeMap> map = loadOrFail(path, in, rc);
    if (!map) {
        return rc;
    }
    // Every port reads the same memory, as in the Aravis harness, except those that have
    // data only during acquisition (chunk data, event data): left unconnected, what they
    // serve is not available.
    NodeList_t nodes;
    map->GetNodes(nodes);
    for (INode* n : nodes) {
        if (n->GetPrincipalInterfaceType() == intfIPort && !n->IsChunkPort() &&
            n->GetEventID().empty()) {
            map->Connect(&memory, n->GetName());
        }
    }
    std::vector<INode*> order;
    if (!collect(*map, all, order)) {
        std::fprintf(stderr, "genicam-dump: %s: no Category named 'Root' in the document\n",
                     path.c_str());
        return kExitInput;
    }
    // Only value features are printed; categories, commands, registers and ports in the order are
    // skipped.
    for (INode* n : order) {
        EInterfaceType t = n->GetPrincipalInterfaceType();
        if (t == intfIInteger || t == intfIFloat || t == intfIBoolean || t == intfIEnumeration ||
            t == intfIString) {
            printValue(n);
        }
    }
    // stdout is flushed first so the counter line on stderr comes after every value when both go
    // to one terminal or file.
    std::fflush(stdout);
    std::fprintf(stderr, "genicam-dump: %llu memory reads, %llu bytes\n",
                 static_cast<unsigned long long>(memory.reads()),
                 static_cast<unsigned long long>(memory.bytesRead()));
    return 0;
}

double nowMs() {
    using namespace std::chrono;
    // steady_clock does not jump with wall-clock changes, so differences are valid durations in
    // milliseconds.
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Peak resident set size of this process so far; Linux reports ru_maxrss in kilobytes.
long peakRssKib() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

// Takes a copy to sort; [3,1,2] gives 2 and [4,1,3,2] gives (2+3)/2 = 2.5. The vector must not be
// empty, which runs >= 1 ensures.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

int modeLoad(const std::string& path, const Input& in, int runs) {
    // Peak RSS before any map is built, for comparison with the peak after all runs.
    long rssBefore = peakRssKib();
    std::vector<double> parse, release;
    std::size_t nodes = 0, entries = 0;
    // Each run parses and deletes a fresh map, timing parse and release separately; a parse
    // failure in any run ends the mode with its exit code.
    for (int i = 0; i < runs; ++i) {
        double t0 = nowMs();
        INodeMap* map = nullptr;
        try {
            map = createMap(in);
        } catch (const GenICam::GenericException& e) {
            std::fprintf(stderr, "genicam-dump: %s: %s\n", path.c_str(), e.GetDescription());
            return std::strstr(e.GetDescription(), "XML error") ? kExitXml : kExitInput;
        }
        double t1 = nowMs();
        parse.push_back(t1 - t0);
        // Nodes are counted on the first run only, enum entries apart from all other nodes; later
        // runs build the same map from the same bytes.
        if (i == 0) {
            NodeList_t all;
            map->GetNodes(all);
            for (INode* n : all) {
                (n->GetPrincipalInterfaceType() == intfIEnumEntry ? entries : nodes)++;
            }
        }
        t0 = nowMs();
        delete map;
        release.push_back(nowMs() - t0);
    }
    std::size_t elements = 0;
    // Elements are estimated as '<' followed by a letter, which skips end tags, comments and
    // declarations; zipped input reports 0 as its bytes are compressed.
    for (std::size_t i = 0; i + 1 < in.data.size(); ++i) {
        if (in.data[i] == '<' && std::isalpha(static_cast<unsigned char>(in.data[i + 1]))) {
            ++elements;
        }
    }
    std::printf("file=%s xml_bytes=%zu elements=%zu feature_nodes=%zu enum_entries=%zu runs=%d"
                " median_ms=%.3f min_ms=%.3f max_ms=%.3f first_ms=%.3f",
                path.c_str(), in.data.size(), in.zipped ? 0 : elements, nodes, entries, runs,
                median(parse), *std::min_element(parse.begin(), parse.end()),
                *std::max_element(parse.begin(), parse.end()), parse[0]);
    // peak_rss_kib is the peak after all runs; xml_errors is always 0 because a failure returns
    // earlier.
    std::printf(" free_median_ms=%.3f peak_rss_kib=%ld rss_before_load_kib=%ld xml_errors=0\n",
                median(release), peakRssKib(), rssBefore);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Help goes to stdout with exit 0; missing arguments print usage to stderr with 64.
    if (argc >= 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        usage(stdout);
        return 0;
    }
    if (argc < 3) {
        usage(stderr);
        return kExitUsage;
    }
    std::string mode = argv[1];
    std::string path = argv[2];
    const char* extra = nullptr;
    bool all = false, skipPreamble = false;
    // Flags may appear anywhere after the file; at most one other argument is accepted, taken as N
    // for load and as the memory image for values.
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--all") == 0) {
            all = true;
        } else if (std::strcmp(argv[i], "--skip-preamble") == 0) {
            skipPreamble = true;
        } else if (extra == nullptr) {
            extra = argv[i];
        } else {
            usage(stderr);
            return kExitUsage;
        }
    }
    if (mode != "load" && mode != "features" && mode != "values") {
        usage(stderr);
        return kExitUsage;
    }
    // features takes no extra argument and load takes no --all.
    if ((mode == "features" && extra != nullptr) || (mode == "load" && all)) {
        usage(stderr);
        return kExitUsage;
    }
    int runs = 20;
    if (mode == "load" && extra != nullptr) {
        char* end = nullptr;
        long v = std::strtol(extra, &end, 10);
        // N must be a whole decimal number from 1 to 1000000, e.g. "20"; "0", "5x" or "" is
        // rejected.
        if (end == extra || *end != '\0' || v < 1 || v > 1000000) {
            std::fprintf(stderr, "genicam-dump: N must be a positive integer\n");
            return kExitUsage;
        }
        runs = static_cast<int>(v);
    }
    // The file is read and preamble-trimmed once, before dispatch, and every mode works from these
    // bytes.
    Input in;
    if (!readInput(path, skipPreamble, in)) {
        return kExitInput;
    }
    if (mode == "load") {
        return modeLoad(path, in, runs);
    }
    if (mode == "features") {
        return modeFeatures(path, in, all);
    }
    return modeValues(path, in, extra, all);
}
