// Makes the demonstration certificate authority of the samples: DIR/ca.pem (the authority to
// trust), DIR/signer.pem and DIR/signer-key.pem (a code signer it issued). Fresh keys on every
// run; they show how signing works and protect nothing.
#include "CertMaker.h"
#include "GufPack.h"

#include <sys/stat.h>

#include <filesystem>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: demo_ca DIR\n";
        return 1;
    }
    const std::filesystem::path dir = argv[1];
    try {
        std::filesystem::create_directories(dir);
        zemguf::CertificateRequest authority;
        authority.commonName = "Zemtec Demonstration CA";
        authority.authority = true;
        zemguf::Credential ca = zemguf::MakeCredential(authority, nullptr);
        zemguf::CertificateRequest signing;
        signing.commonName = "Zemtec Demonstration Firmware Signer";
        signing.validToDays = 825;
        zemguf::Credential signer = zemguf::MakeCredential(signing, &ca);

        const std::string keyPath = (dir / "signer-key.pem").string();
        zemguf::WriteWholeFile(keyPath, signer.keyPem);
        ::chmod(keyPath.c_str(), 0600);
        zemguf::WriteWholeFile((dir / "signer.pem").string(), signer.certPem);
        zemguf::WriteWholeFile((dir / "ca.pem").string(), ca.certPem);
    } catch (const std::exception& e) {
        std::cerr << "demo_ca: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
