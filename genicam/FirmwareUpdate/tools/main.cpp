// zemguf: builds, shows and checks firmware update files (.guf).
#include "Commands.h"

#include <cstdio>
#include <cstring>
#include <iostream>

namespace {

const char* const kUsage =
    "usage: zemguf pack [--signature FILE] OUTPUT.guf CONTROL.xml [NAME=FILE | FILE]...\n"
    "       zemguf show [--lang CODE] FILE.guf\n"
    "       zemguf verify FILE.guf...\n"
    "\n"
    "pack    builds an update file: Control.xml and the payloads in package.zip, each payload\n"
    "        under NAME (or under FILE as given), and checks the result\n"
    "show    prints each update's information, conditions, steps and payload sizes\n"
    "verify  checks files completely: schema, information, procedures, payloads, signature\n";

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << kUsage;
        return 1;
    }
    std::string command = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "-h" || command == "--help" || command == "help") {
        std::cout << kUsage;
        return 0;
    }
    if (command == "pack") {
        return zemguf::Pack(args);
    }
    if (command == "show") {
        return zemguf::Show(args);
    }
    if (command == "verify") {
        return zemguf::Verify(args);
    }
    zemguf::PrintError("unknown command '" + command + "'");
    std::cerr << kUsage;
    return 1;
}
