/*
 * Builds an X509_STORE from PEM files, and from directories of PEM files, taken in the given
 * order. It stops at the first location that cannot be read or adds no certificate, and returns
 * that reason with no store. Within a directory, regular files are loaded in sorted path order.
 * Files that cannot be opened or hold no certificate are skipped, as long as at least one file
 * adds a certificate. libcrypto's error queue is cleared after each step, so load failures do not
 * show up in later signature messages.
 */
#include "signature/TrustStore.h"

#include <openssl/err.h>
#include <openssl/pem.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace GenApi_3_2::Guf {

namespace {

// Adds the certificates of one PEM file to the store; returns how many, or -1 when the file
// cannot be opened and 0 when it holds no PEM certificate.
int AddPemFile(X509_STORE* store, const std::string& path) {
    Owned<BIO> in(BIO_new_file(path.c_str(), "rb"));
    if (!in) {
        ERR_clear_error();
        return -1;
    }
    // Reads every PEM object in the file. Entries without a certificate, such as keys or CRLs, are
    // ignored below.
    Owned<STACK_OF(X509_INFO)> infos(PEM_X509_INFO_read_bio(in.get(), nullptr, nullptr, nullptr));
    ERR_clear_error();
    if (!infos) {
        return 0;
    }
    int added = 0;
    for (int i = 0; i < sk_X509_INFO_num(infos.get()); ++i) {
        X509_INFO* info = sk_X509_INFO_value(infos.get(), i);
        if (info->x509 != nullptr) {
            // The same certificate in two bundles is no error.
            X509_STORE_add_cert(store, info->x509);
            ERR_clear_error();
            // Counts every certificate offered to the store, including any duplicate that
            // X509_STORE_add_cert turned down.
            ++added;
        }
    }
    return added;
}

std::string AddDirectory(X509_STORE* store, const std::string& path) {
    std::error_code error;
    std::vector<std::string> files;
    // Iteration stops at the first error, which is then reported. Subdirectories are not entered.
    for (std::filesystem::directory_iterator it(path, error), end; !error && it != end;
         it.increment(error)) {
        if (it->is_regular_file(error)) {
            files.push_back(it->path().string());
        }
    }
    if (error) {
        return "the trust directory '" + path + "' cannot be read: " + error.message();
    }
    // Sorting makes the load order independent of how the file system lists the entries.
    std::sort(files.begin(), files.end());
    int added = 0;
    for (const std::string& file : files) {
        // A file that cannot be opened counts as zero certificates instead of failing the whole
        // directory.
        added += std::max(0, AddPemFile(store, file));
    }
    if (added == 0) {
        return "the trust directory '" + path + "' holds no PEM certificate";
    }
    return "";
}

} // namespace

TrustLoad LoadTrust(const std::vector<std::string>& locations) {
    TrustLoad load;
    if (locations.empty()) {
        load.error = "no trusted certificates were given";
        return load;
    }
    Owned<X509_STORE> store(X509_STORE_new());
    if (!store) {
        load.error = "out of memory while loading the trusted certificates";
        return load;
    }
    for (const std::string& location : locations) {
        std::error_code error;
        // A location that is not a directory, including one whose status cannot be read, is tried
        // as a PEM file.
        if (std::filesystem::is_directory(location, error)) {
            load.error = AddDirectory(store.get(), location);
        } else {
            int added = AddPemFile(store.get(), location);
            if (added < 0) {
                load.error = "the trust file '" + location + "' cannot be opened";
            } else if (added == 0) {
                load.error = "the trust file '" + location + "' is not a PEM certificate bundle";
            }
        }
        if (!load.error.empty()) {
            return load;
        }
    }
    // The store is handed over only after every location succeeded; on any error load.store stays
    // null.
    load.store = std::move(store);
    return load;
}

} // namespace GenApi_3_2::Guf
