// zemguf: builds, shows and checks firmware update files (.guf).
#include "Commands.h"

#include <cstdio>
#include <cstring>
#include <iostream>

namespace {

// Printed to stderr when the arguments are wrong and to stdout when help is asked for.
const char* const kUsage =
    "usage: zemguf pack [--key KEY.pem --cert CERT.pem [--chain CHAIN.pem] | --signature FILE]\n"
    "                   OUTPUT.guf CONTROL.xml [NAME=FILE | FILE]...\n"
    "       zemguf sign --key KEY.pem --cert CERT.pem [--chain CHAIN.pem] IN.guf OUT.guf\n"
    "       zemguf show [--lang CODE] FILE.guf\n"
    "       zemguf verify [--trust CA.pem | --trust DIR]... FILE.guf...\n"
    "\n"
    "pack    builds an update file: Control.xml and the payloads in package.zip, each payload\n"
    "        under NAME (or under FILE as given), and checks the result\n"
    "        (signed with KEY and CERT, including the CHAIN certificates, when given)\n"
    "sign    adds or replaces the signature of IN, written to OUT; the other members keep\n"
    "        their bytes\n"
    "show    prints whether the file is signed and by whom, and each update's information, "
    "conditions, steps and payload sizes\n"
    "verify  checks files completely: schema, information, procedures, payloads, signature;\n"
    "        with --trust also that a certificate of the bundles or directories vouches for\n"
    "        the signer (chain, validity, code-signing use)\n";

} // namespace

int main(int argc, char** argv) {
    // No command at all shows the usage and exits 1.
    if (argc < 2) {
        std::cerr << kUsage;
        return 1;
    }
    std::string command = argv[1];
    // Everything after the command goes unchanged to that command's handler.
    std::vector<std::string> args(argv + 2, argv + argc);
    // Help is the only path that shows the usage with status 0.
    if (command == "-h" || command == "--help" || command == "help") {
        std::cout << kUsage;
        return 0;
    }
    // The handler's return value becomes the exit status.
    if (command == "pack") {
        return zemguf::Pack(args);
    }
    if (command == "show") {
        return zemguf::Show(args);
    }
    if (command == "sign") {
        return zemguf::Sign(args);
    }
    if (command == "verify") {
        return zemguf::Verify(args);
    }
    // An unrecognized command reports the error, shows the usage and exits 1.
    zemguf::PrintError("unknown command '" + command + "'");
    std::cerr << kUsage;
    return 1;
}
