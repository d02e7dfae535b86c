// zemguf sign: adds or replaces the signature of an update file.
#include "Commands.h"
#include "GufPack.h"
#include "GufSign.h"

#include "FirmwareUpdate/FirmwareUpdateSignature.h"
#include "FirmwareUpdate/FirmwareUpdater.h"

#include <cstdio>
#include <iostream>
#include <stdexcept>

namespace zemguf {

// Keeps every other argument in order and replaces args with them; a repeated option keeps its
// last file, and the word after an option is taken as its file even when it starts with dashes.
std::optional<SigningIdentity> TakeSigningOptions(std::vector<std::string>& args) {
    std::string key;
    std::string cert;
    std::string chain;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string* target = args[i] == "--key"     ? &key
                              : args[i] == "--cert"  ? &cert
                              : args[i] == "--chain" ? &chain
                                                     : nullptr;
        if (target == nullptr) {
            rest.push_back(args[i]);
            continue;
        }
        if (i + 1 >= args.size()) {
            throw std::invalid_argument(args[i] + " needs a PEM file");
        }
        *target = args[++i];
    }
    args = rest;
    // An option given an empty file name counts as absent.
    if (key.empty() && cert.empty() && chain.empty()) {
        return std::nullopt;
    }
    // --chain alone, or only one of --key and --cert, is an error; no file is read until this
    // check passes.
    if (key.empty() || cert.empty()) {
        throw std::invalid_argument("signing needs both --key and --cert");
    }
    SigningIdentity identity{ReadWholeFile(key), ReadWholeFile(cert), ""};
    if (!chain.empty()) {
        identity.chainPem = ReadWholeFile(chain);
    }
    return identity;
}

int Sign(const std::vector<std::string>& args) {
    std::vector<std::string> files = args;
    std::optional<SigningIdentity> identity;
    try {
        identity = TakeSigningOptions(files);
        // Needs signing options and exactly two files, input first and output second.
        if (!identity || files.size() != 2) {
            throw std::invalid_argument("sign takes --key KEY.pem --cert CERT.pem "
                                        "[--chain CHAIN.pem] IN.guf OUT.guf");
        }
    } catch (const std::exception& e) {
        PrintError(e.what());
        return 1;
    }
    const std::string& input = files[0];
    const std::string& output = files[1];
    // Signing vouches for the file, so only a sound one is signed.
    try {
        GenApi::CFirmwareUpdater updater;
        updater.VerifyGufFile(input.c_str());
    } catch (const GenICam::GenericException& e) {
        PrintError(input + ": " + e.GetDescription());
        return 1;
    }
    std::string temporary = output + ".tmp";
    try {
        // The signed file goes to OUT.tmp and its signature is checked before the rename; on any
        // failure the catch below removes the temporary.
        WriteWholeFile(temporary, SignGuf(ReadWholeFile(input), *identity));
        GenApi::SGufSignatureCheck check = GenApi::InspectGufSignature(temporary.c_str());
        if (check.status != GenApi::GufSignature_Intact) {
            throw std::runtime_error("the signed file does not check: " + check.reason);
        }
        if (std::rename(temporary.c_str(), output.c_str()) != 0) {
            throw std::runtime_error("cannot write '" + output + "'");
        }
        // The subject printed comes from checking the written file, not from the certificate file
        // given.
        std::cout << output << ": signed by '" << check.signerSubject << "'\n";
    } catch (const std::exception& e) {
        std::remove(temporary.c_str());
        PrintError(e.what());
        return 1;
    }
    return 0;
}

} // namespace zemguf
