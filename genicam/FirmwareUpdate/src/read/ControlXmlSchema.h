// The content model of Control.xml: which elements exist, what each may contain, in which
// order and how often, and which attributes each takes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace GenApi_3_2::Guf {

extern const char* const kGufNamespace;

enum class Element {
    Document, // the virtual parent of the root element
    GufRuleSet,
    Procedure,
    Update,
    Info,
    Entry,
    Condition,
    FeatureWrite,
    FeatureExecute,
    FeatureAssert,
    FileUpload,
    DeviceReset,
    Description,
    ExpectedDurationMs,
    FeatureName,
    Value,
    MaximumExecutionTimeoutMs,
    AssertPattern,
    Message,
    DeviceFileName,
    FileName,
    DeviceDiscoveryDelayMs,
};

enum class Content {
    Sequence, // child elements in the order of `particles`, no text
    AnyStep,  // any number of step elements in any order, no text
    Text,     // text only
};

// One position of a sequence: `element` between min and max times (max 0 = no limit).
struct Particle {
    Element element;
    unsigned min;
    unsigned max;
};

struct AttributeRule {
    const char* name;
    bool required;
    bool unsignedInt;
};

struct ElementRule {
    Element element;
    const char* name;
    Content content;
    std::vector<Particle> particles;
    std::vector<AttributeRule> attributes;
    bool unsignedIntText = false;
};

const ElementRule& RuleOf(Element element);
// The element of that local name in the update-file namespace, if there is one.
std::optional<Element> ElementByName(const char* localName);
bool IsStep(Element element);

// An XML Schema unsignedInt: optional surrounding white space and leading '+', decimal
// digits, at most 4294967295.
std::optional<std::uint32_t> ParseUnsignedInt(const std::string& text);

} // namespace GenApi_3_2::Guf
