/*
 * Makes a uniquely named folder under the system temporary directory with mkdtemp and removes it
 * with all its contents on destruction. Write and ReadFile read and write whole files.
 */
#include "tempdir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace zemtest {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zemtest-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, so it needs a writable copy that ends in a NUL.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) {
        throw std::runtime_error("mkdtemp failed");
    }
    m_path = buffer.data();
}

TempDir::~TempDir() {
    // Errors go into ec instead of throwing, so the destructor never throws. A failed step stops
    // the permission pass, but removal is still tried.
    std::error_code ec;
    // Folders made read-only by a test must become removable again.
    for (auto it = std::filesystem::recursive_directory_iterator(m_path, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(m_path, ec);
}

std::string TempDir::Write(const std::string& name, const std::string& content) const {
    std::string path = File(name);
    std::ofstream out(path, std::ios::binary);
    // If the file cannot be opened nothing is written, yet its path is still returned.
    out << content;
    return path;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace zemtest
