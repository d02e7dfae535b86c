// zemguf pack: Control.xml and payload files into an update file.
#include "Commands.h"
#include "GufPack.h"

#include "FirmwareUpdate/FirmwareUpdater.h"
#include "read/GufContainer.h"

#include <cstdio>
#include <iostream>
#include <stdexcept>

namespace zemguf {

namespace {

// Parsed command line: output and control paths, at most one of a ready signature file and signing
// options, and the payloads.
struct PackArguments {
    std::string output;
    std::string control;
    std::optional<std::string> signature;
    std::optional<SigningIdentity> identity;
    std::vector<std::pair<std::string, std::string>> payloads; // (name in package, file)
};

PackArguments ParsePack(std::vector<std::string> args) {
    PackArguments parsed;
    // Signing options are removed first, so their file names never count as positional arguments.
    parsed.identity = TakeSigningOptions(args);
    std::vector<std::string> positional;
    // Every argument other than --signature and its file, including unknown options, is
    // positional.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--signature") {
            if (i + 1 >= args.size()) {
                throw std::invalid_argument("--signature needs a file");
            }
            parsed.signature = args[++i];
        } else {
            positional.push_back(args[i]);
        }
    }
    if (parsed.identity && parsed.signature) {
        throw std::invalid_argument("--signature and --key/--cert exclude each other");
    }
    if (positional.size() < 2) {
        throw std::invalid_argument("pack needs OUTPUT.guf and CONTROL.xml");
    }
    parsed.output = positional[0];
    parsed.control = positional[1];
    // Positionals after output and control are payloads: "fw.bin" packs fw.bin under the name
    // fw.bin, "bin/fw.bin=build/out.bin" packs build/out.bin as bin/fw.bin, and "=x" or "x=" is
    // rejected.
    for (std::size_t i = 2; i < positional.size(); ++i) {
        const std::string& spec = positional[i];
        std::size_t equals = spec.find('=');
        if (equals == std::string::npos) {
            parsed.payloads.emplace_back(spec, spec);
        } else if (equals == 0 || equals + 1 == spec.size()) {
            throw std::invalid_argument("bad payload '" + spec + "' (NAME=FILE)");
        } else {
            parsed.payloads.emplace_back(spec.substr(0, equals), spec.substr(equals + 1));
        }
    }
    // Names are checked only after all have been parsed; a bare FILE uses its path as the name, so
    // a refused path needs a NAME=FILE form.
    for (const auto& payload : parsed.payloads) {
        if (GenApi::Guf::IsUnsafePayloadName(payload.first)) {
            throw std::invalid_argument("payload name '" + payload.first +
                                        "' is not a relative path inside the package; name it "
                                        "with NAME=FILE");
        }
    }
    return parsed;
}

} // namespace

int Pack(const std::vector<std::string>& args) {
    PackArguments parsed;
    GufContents contents;
    // Argument errors and input-file errors are reported before any output file exists.
    try {
        parsed = ParsePack(args);
        contents.controlXml = ReadWholeFile(parsed.control);
        for (const auto& [name, file] : parsed.payloads) {
            contents.payloads.emplace_back(name, ReadWholeFile(file));
        }
        if (parsed.signature) {
            contents.signature = ReadWholeFile(*parsed.signature);
        }
    } catch (const std::exception& e) {
        PrintError(e.what());
        return 1;
    }
    // Written beside the output and checked before it takes the output's name, so a failed
    // pack never leaves a broken update file behind.
    std::string temporary = parsed.output + ".tmp";
    try {
        std::string guf = MakeGuf(contents);
        if (parsed.identity) {
            guf = SignGuf(guf, *parsed.identity);
        }
        WriteWholeFile(temporary, guf);
        // The written file is checked by the updater; a check failure arrives as a GenICam
        // exception with its own description.
        GenApi::CFirmwareUpdater updater;
        updater.VerifyGufFile(temporary.c_str());
    } catch (const GenICam::GenericException& e) {
        std::remove(temporary.c_str());
        // Name the output, not the temporary file, in what the user reads.
        std::string reason = e.GetDescription();
        // Each hit is replaced and the search resumes after the inserted output name, so
        // "a.guf.tmp: bad" becomes "a.guf: bad".
        for (std::size_t at = reason.find(temporary); at != std::string::npos;
             at = reason.find(temporary, at + parsed.output.size())) {
            reason.replace(at, temporary.size(), parsed.output);
        }
        PrintError(parsed.output + ": the packed file is not a valid update file: " + reason);
        return 1;
    } catch (const std::exception& e) {
        std::remove(temporary.c_str());
        PrintError(e.what());
        return 1;
    }
    // The temporary takes the output name only after the check has passed.
    if (std::rename(temporary.c_str(), parsed.output.c_str()) != 0) {
        std::remove(temporary.c_str());
        PrintError("cannot write '" + parsed.output + "'");
        return 1;
    }
    // The count covers payloads only, not Control.xml.
    std::cout << parsed.output << ": packed " << parsed.payloads.size() << " payload(s)\n";
    return 0;
}

void PrintError(const std::string& message) {
    std::cerr << "zemguf: " << message << "\n";
}

} // namespace zemguf
