/*
 * Holds the content model of Control.xml as one table of element rules, built once and indexed by
 * the element enumeration. It also provides the lookups a validating parser needs: the rule of an
 * element, the element of a local name, whether an element is a procedure step, and a parser for
 * unsignedInt text. Step rules share a common head from StepParticles.
 */
#include "read/ControlXmlSchema.h"

#include <cstring>

namespace GenApi_3_2::Guf {

const char* const kGufNamespace = "http://www.genicam.org/GenFwUpdate/Version_1_0";

namespace {

// Used as a particle maximum to mean no upper limit, for example for the one or more procedures
// and updates of a rule set.
constexpr unsigned kMany = 0;

// Puts what every step starts with (at least one Description, then an optional ExpectedDurationMs)
// before the step's own children. For FeatureWrite this gives Description (1..),
// ExpectedDurationMs (0..1), FeatureName (1), Value (1).
std::vector<Particle> StepParticles(std::vector<Particle> own) {
    std::vector<Particle> all{{Element::Description, 1, kMany},
                              {Element::ExpectedDurationMs, 0, 1}};
    all.insert(all.end(), own.begin(), own.end());
    return all;
}

// A text-only element with no attributes; with unsignedInt set, its text must also pass
// ParseUnsignedInt.
ElementRule TextRule(Element element, const char* name, bool unsignedInt = false) {
    return ElementRule{element, name, Content::Text, {}, {}, unsignedInt};
}

// Rows must stay in enumeration order, because RuleOf indexes this vector by the enumerator's
// value. The shared Lang attribute is optional free text.
std::vector<ElementRule> MakeRules() {
    const AttributeRule lang{"Lang", false, false};
    return {
        {Element::Document, "", Content::Sequence, {{Element::GufRuleSet, 1, 1}}, {}},
        {Element::GufRuleSet,
         "GufRuleSet",
         Content::Sequence,
         {{Element::Procedure, 1, kMany}, {Element::Update, 1, kMany}},
         {{"SchemaMajorVersion", true, true}, {"SchemaMinorVersion", true, true}}},
        {Element::Procedure, "Procedure", Content::AnyStep, {}, {{"Id", true, false}}},
        {Element::Update,
         "Update",
         Content::Sequence,
         {{Element::Info, 1, 1}, {Element::Condition, 1, kMany}},
         {{"ProcedureId", false, false}}},
        {Element::Info, "Info", Content::Sequence, {{Element::Entry, 0, kMany}}, {}},
        {Element::Entry, "Entry", Content::Text, {}, {{"Key", false, false}, lang}},
        {Element::Condition, "Condition", Content::Text, {}, {{"Feature", true, false}}},
        {Element::FeatureWrite,
         "FeatureWrite",
         Content::Sequence,
         StepParticles({{Element::FeatureName, 1, 1}, {Element::Value, 1, 1}}),
         {}},
        {Element::FeatureExecute,
         "FeatureExecute",
         Content::Sequence,
         StepParticles({{Element::FeatureName, 1, 1}, {Element::MaximumExecutionTimeoutMs, 0, 1}}),
         {}},
        {Element::FeatureAssert,
         "FeatureAssert",
         Content::Sequence,
         StepParticles({{Element::FeatureName, 1, 1},
                        {Element::AssertPattern, 1, 1},
                        {Element::Message, 0, 1}}),
         {}},
        {Element::FileUpload,
         "FileUpload",
         Content::Sequence,
         StepParticles({{Element::DeviceFileName, 1, 1}, {Element::FileName, 1, 1}}),
         {}},
        {Element::DeviceReset,
         "DeviceReset",
         Content::Sequence,
         StepParticles({{Element::DeviceDiscoveryDelayMs, 0, 1}}),
         {}},
        {Element::Description, "Description", Content::Text, {}, {lang}},
        TextRule(Element::ExpectedDurationMs, "ExpectedDurationMs", true),
        TextRule(Element::FeatureName, "FeatureName"),
        TextRule(Element::Value, "Value"),
        TextRule(Element::MaximumExecutionTimeoutMs, "MaximumExecutionTimeoutMs", true),
        TextRule(Element::AssertPattern, "AssertPattern"),
        TextRule(Element::Message, "Message"),
        TextRule(Element::DeviceFileName, "DeviceFileName"),
        TextRule(Element::FileName, "FileName"),
        TextRule(Element::DeviceDiscoveryDelayMs, "DeviceDiscoveryDelayMs", true),
    };
}

// A function-local static, so the table is built once on first use and its initialization is
// thread-safe.
const std::vector<ElementRule>& Rules() {
    static const std::vector<ElementRule> rules = MakeRules();
    return rules;
}

bool IsXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

const ElementRule& RuleOf(Element element) {
    // The table lists the elements in the order of the enumeration.
    return Rules()[static_cast<std::size_t>(element)];
}

// A linear, case-sensitive search. Document is skipped, so no name in the document can resolve to
// the virtual parent.
std::optional<Element> ElementByName(const char* localName) {
    for (const ElementRule& rule : Rules()) {
        if (rule.element != Element::Document && std::strcmp(rule.name, localName) == 0) {
            return rule.element;
        }
    }
    return std::nullopt;
}

bool IsStep(Element element) {
    return element == Element::FeatureWrite || element == Element::FeatureExecute ||
           element == Element::FeatureAssert || element == Element::FileUpload ||
           element == Element::DeviceReset;
}

// Trims the four XML white-space characters, drops one leading '+', then accepts only digits. For
// example, " +0042 " gives 42, while "+", "-1" and "4294967296" give nothing. The bound is checked
// after each digit, so the accumulator stays below 2^32 before every multiply and cannot overflow,
// however many digits there are.
std::optional<std::uint32_t> ParseUnsignedInt(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsXmlSpace(text[begin])) {
        ++begin;
    }
    while (end > begin && IsXmlSpace(text[end - 1])) {
        --end;
    }
    if (begin < end && text[begin] == '+') {
        ++begin;
    }
    if (begin == end) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (std::size_t i = begin; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
        if (value > 0xFFFFFFFFull) {
            return std::nullopt;
        }
    }
    return static_cast<std::uint32_t>(value);
}

} // namespace GenApi_3_2::Guf
