// Wraps PCRE2 with 8-bit code units, so PCRE2_CODE_UNIT_WIDTH must be defined before pcre2.h is
// included. Compile builds the code and one match context that carries the depth and heap limits.
// Match retries a search with growing match limits and charges each limit to the file's
// MatchBudget before the attempt it pays for. Search and ExtractLastGroup create match data per
// call and turn PCRE2 return codes into MatchOutcome values.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "Regex.h"

#include <pcre2.h>

namespace GenApi_3_2::Guf {

namespace {

// Generous for the short feature texts that update files match, small enough that a
// catastrophic backtracking pattern gives up within milliseconds.
constexpr std::uint32_t kMatchLimit = 1000000;
// The limits a search tries in turn; real feature texts need far less than the first.
constexpr std::uint32_t kMatchTiers[] = {256, 4096, 65536, kMatchLimit};
constexpr std::uint32_t kDepthLimit = 100000;
// In KiB, so 64 MiB.
constexpr std::uint32_t kHeapLimitKiB = 64 * 1024;

// Deleters that let unique_ptr free PCRE2 objects on every return path.
struct CodeFree {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataFree {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
struct MatchContextFree {
    void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};

} // namespace

struct Regex::Compiled {
    std::unique_ptr<pcre2_code, CodeFree> code;
    std::unique_ptr<pcre2_match_context, MatchContextFree> context;
};

std::unique_ptr<Regex> Regex::Compile(const std::string& pattern, std::string* error) {
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    auto compiled = std::make_unique<Compiled>();
    // PCRE2_MATCH_INVALID_UTF lets subjects containing invalid UTF-8 be searched rather than
    // rejected.
    compiled->code.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                       PCRE2_UTF | PCRE2_MATCH_INVALID_UTF, &errorCode,
                                       &errorOffset, nullptr));
    if (!compiled->code) {
        if (error) {
            PCRE2_UCHAR message[256];
            pcre2_get_error_message(errorCode, message, sizeof(message));
            *error = std::string(reinterpret_cast<const char*>(message)) + " at offset " +
                     std::to_string(errorOffset);
        }
        return nullptr;
    }
    // Match sets its limit on this context before every attempt, so the context holds whatever
    // tier was used last.
    compiled->context.reset(pcre2_match_context_create(nullptr));
    if (!compiled->context) {
        if (error) {
            *error = "out of memory";
        }
        return nullptr;
    }
    pcre2_set_depth_limit(compiled->context.get(), kDepthLimit);
    pcre2_set_heap_limit(compiled->context.get(), kHeapLimitKiB);
    return std::unique_ptr<Regex>(new Regex(std::move(compiled)));
}

// On a failed exchange, compare_exchange_weak reloads `left`, and the check runs again. With 300
// units left, Take(256) leaves 44; a following Take(4096) fails, takes nothing, and sets m_spent,
// which then stays true.
bool MatchBudget::Take(std::uint64_t units) {
    std::uint64_t left = m_left.load();
    do {
        if (left < units) {
            m_spent = true;
            return false;
        }
    } while (!m_left.compare_exchange_weak(left, left - units));
    return true;
}

int Regex::Match(const std::string& subject, std::size_t offset, void* data, MatchBudget* budget,
                 bool& spent) const {
    spent = false;
    int rc = PCRE2_ERROR_MATCHLIMIT;
    // Each tier is charged in full before it is tried, so a search that needs all four costs
    // 256+4096+65536+1000000 = 1069888 units.
    for (std::uint32_t tier : kMatchTiers) {
        if (budget && !budget->Take(tier)) {
            spent = true;
            return PCRE2_ERROR_MATCHLIMIT;
        }
        pcre2_set_match_limit(m_compiled->context.get(), tier);
        rc = pcre2_match(m_compiled->code.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()),
                         subject.size(), offset, 0, static_cast<pcre2_match_data*>(data),
                         m_compiled->context.get());
        // A match, no match, or a depth or heap limit error returns at once. Only the match limit
        // moves on to the next tier.
        if (rc != PCRE2_ERROR_MATCHLIMIT) {
            return rc;
        }
    }
    // Every tier hit the match limit while the budget held, so `spent` stays false and callers see
    // LimitHit.
    return rc;
}

Regex::Regex(std::unique_ptr<Compiled> compiled) : m_compiled(std::move(compiled)) {}

Regex::~Regex() = default;

MatchOutcome Regex::Search(const std::string& subject, MatchBudget* budget) const {
    std::unique_ptr<pcre2_match_data, MatchDataFree> data(
        pcre2_match_data_create_from_pattern(m_compiled->code.get(), nullptr));
    // A match data block that cannot be allocated is reported as LimitHit.
    if (!data) {
        return MatchOutcome::LimitHit;
    }
    bool spent = false;
    const int rc = Match(subject, 0, data.get(), budget, spent);
    if (spent) {
        return MatchOutcome::BudgetSpent;
    }
    if (rc >= 0) {
        return MatchOutcome::Found;
    }
    // Any other negative code, including the limit errors, is LimitHit.
    return rc == PCRE2_ERROR_NOMATCH ? MatchOutcome::NotFound : MatchOutcome::LimitHit;
}

std::optional<std::string> Regex::ExtractLastGroup(const std::string& subject, MatchBudget* budget,
                                                   MatchOutcome* outcome) const {
    MatchOutcome ignored;
    MatchOutcome& result = outcome ? *outcome : ignored;
    result = MatchOutcome::NotFound;
    std::unique_ptr<pcre2_match_data, MatchDataFree> data(
        pcre2_match_data_create_from_pattern(m_compiled->code.get(), nullptr));
    if (!data) {
        return std::nullopt;
    }
    PCRE2_SIZE offset = 0;
    // `<=` so that an empty match at the very end of the subject is still tried.
    while (offset <= subject.size()) {
        bool spent = false;
        const int rc = Match(subject, offset, data.get(), budget, spent);
        if (spent) {
            result = MatchOutcome::BudgetSpent;
            return std::nullopt;
        }
        if (rc <= 0) {
            if (rc != PCRE2_ERROR_NOMATCH) {
                result = MatchOutcome::LimitHit;
            }
            // No match, a limit, or an ovector too small (impossible with data made from the
            // pattern): no version either way.
            return std::nullopt;
        }
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
        // rc is one more than the highest-numbered group that was set in this match.
        int group = rc - 1;
        PCRE2_SIZE begin = ovector[2 * group];
        PCRE2_SIZE end = ovector[2 * group + 1];
        // An unset or empty group does not count, and the search continues after this match.
        if (begin != PCRE2_UNSET && end != PCRE2_UNSET && end > begin) {
            result = MatchOutcome::Found;
            return subject.substr(begin, end - begin);
        }
        // Step over this match; an empty one moves on by one character.
        PCRE2_SIZE next = ovector[1] > ovector[0] ? ovector[1] : ovector[0] + 1;
        if (next <= offset) {
            next = offset + 1;
        }
        // Skips UTF-8 continuation bytes, so the next start is not inside a multi-byte character.
        while (next < subject.size() &&
               (static_cast<unsigned char>(subject[next]) & 0xC0) == 0x80) {
            ++next;
        }
        offset = next;
    }
    // Reached only once the offset has passed the end of the subject.
    return std::nullopt;
}

} // namespace GenApi_3_2::Guf
