// libcrypto objects owned by std::unique_ptr, each released with its own free function.
#pragma once

// pem.h before cms.h, which declares its PEM functions only when pem.h came first.
#include <openssl/pem.h>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

namespace GenApi_3_2::Guf {

struct OpenSslFree {
    void operator()(BIO* p) const { BIO_free_all(p); }
    void operator()(CMS_ContentInfo* p) const { CMS_ContentInfo_free(p); }
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(X509* p) const { X509_free(p); }
    void operator()(X509_STORE* p) const { X509_STORE_free(p); }
    void operator()(X509_STORE_CTX* p) const { X509_STORE_CTX_free(p); }
    void operator()(STACK_OF(X509) * p) const { sk_X509_pop_free(p, X509_free); }
    void operator()(STACK_OF(X509_INFO) * p) const { sk_X509_INFO_pop_free(p, X509_INFO_free); }
};

template <typename T>
using Owned = std::unique_ptr<T, OpenSslFree>;

// A read-only memory BIO over bytes that outlive it.
inline Owned<BIO> MemoryBio(const void* data, std::size_t size) {
    return Owned<BIO>(BIO_new_mem_buf(data, static_cast<int>(size)));
}

} // namespace GenApi_3_2::Guf
