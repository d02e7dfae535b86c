// Regular expressions of update files (PCRE2, UTF mode, searched, never anchored implicitly).
// Matching runs with limits, so a pathological pattern fails instead of running for ever.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace GenApi_3_2::Guf {

class Regex {
public:
    // Null when the pattern does not compile; `error` then says why.
    static std::unique_ptr<Regex> Compile(const std::string& pattern, std::string* error = nullptr);
    ~Regex();
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;

    // Whether the subject contains a match. False also when a match limit was hit.
    bool Search(const std::string& subject) const;

    // The highest-numbered capture group that took part in the first match whose text (that
    // group's, or the whole match without groups) is not empty. Empty matches are stepped
    // over, so patterns that can match nothing cannot loop. Nothing when no such match exists
    // or a limit was hit.
    std::optional<std::string> ExtractLastGroup(const std::string& subject) const;

private:
    struct Compiled;
    explicit Regex(std::unique_ptr<Compiled> compiled);
    std::unique_ptr<Compiled> m_compiled;
};

} // namespace GenApi_3_2::Guf
