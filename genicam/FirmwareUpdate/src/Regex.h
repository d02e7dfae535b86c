// Regular expressions of update files (PCRE2, UTF mode, searched, never anchored implicitly).
// Matching runs with limits, so a pathological pattern fails instead of running for ever.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace GenApi_3_2::Guf {

// The pattern-matching work that one update file may cause, shared by every record read from
// it, so that many records with costly patterns cannot add up to hours. Counted in PCRE2
// match-limit units (about 60 ns each here): 50 million is a few seconds of matching, while
// ten thousand records checked against a few cameras use a fraction of it.
class MatchBudget {
public:
    static constexpr std::uint64_t kUnits = 50000000;

    // Takes `units`; false (and nothing taken) when fewer are left.
    bool Take(std::uint64_t units);
    bool Spent() const { return m_spent.load(); }

private:
    std::atomic<std::uint64_t> m_left{kUnits};
    std::atomic<bool> m_spent{false};
};

enum class MatchOutcome {
    Found,
    NotFound,
    LimitHit,    // this match alone took too much: no match
    BudgetSpent, // the file's budget is spent: the check fails
};

class Regex {
public:
    // Null when the pattern does not compile; `error` then says why.
    static std::unique_ptr<Regex> Compile(const std::string& pattern, std::string* error = nullptr);
    ~Regex();
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;

    // Whether the subject contains a match. A search starts with a small match limit and
    // retries with larger ones up to the per-match limit; each attempt's limit is taken from
    // `budget` (when given), so a cheap search costs little and a costly one what it may use.
    MatchOutcome Search(const std::string& subject, MatchBudget* budget = nullptr) const;

    // The highest-numbered capture group that took part in the first match whose text (that
    // group's, or the whole match without groups) is not empty. Empty matches are stepped
    // over, so patterns that can match nothing cannot loop. Nothing when no such match exists
    // or a limit was hit; `outcome` (optional) then says which.
    std::optional<std::string> ExtractLastGroup(const std::string& subject,
                                                MatchBudget* budget = nullptr,
                                                MatchOutcome* outcome = nullptr) const;

private:
    struct Compiled;
    // One pcre2_match from `offset` within the limits and the budget; the PCRE2 result, or
    // PCRE2_ERROR_MATCHLIMIT with `spent` set when the budget ran out.
    int Match(const std::string& subject, std::size_t offset, void* data, MatchBudget* budget,
              bool& spent) const;
    explicit Regex(std::unique_ptr<Compiled> compiled);
    std::unique_ptr<Compiled> m_compiled;
};

} // namespace GenApi_3_2::Guf
