// The trusted certificates a signature check ends at, loaded from PEM bundle files and from
// directories of PEM files.
#pragma once

#include "signature/OpenSslOwned.h"

#include <string>
#include <vector>

namespace GenApi_3_2::Guf {

struct TrustLoad {
    Owned<X509_STORE> store; // null when loading failed
    std::string error;       // why, naming the location
};

// Every location must give at least one certificate: a file must be PEM holding certificates,
// a directory must hold at least one such file (other files in it are skipped).
TrustLoad LoadTrust(const std::vector<std::string>& locations);

} // namespace GenApi_3_2::Guf
