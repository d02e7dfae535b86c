/*
 * Parses Control.xml with expat and checks it against the schema's element and attribute rules as
 * it goes. A stack of frames mirrors the open elements. Start fits a child into its parent's
 * content model and checks its attributes, Text gathers character data, and End checks
 * completeness, required attributes and numbers. Deliver then moves each finished element's data
 * into the step, procedure or update being built. Each finished procedure and update goes to the
 * handler. A failure inside a callback is held and thrown once expat has returned.
 */
#include "read/ControlXmlParser.h"

#include "read/ControlXmlSchema.h"

#include "GCBase/Exception.h"

#include <expat.h>

#include <cstring>
#include <exception>
#include <memory>

namespace GenApi_3_2::Guf {

namespace {

// Separates the namespace from the local name in the names expat reports. It cannot occur in
// an XML document, so no name or namespace can be mistaken for another.
constexpr char kNamespaceSeparator = '\x01';
// The name expat reports for the schema-location attribute, namespace and local name joined by the
// separator. It is the only attribute outside the rules that is tolerated, and only on GufRuleSet.
const char* const kSchemaInstanceLocation =
    "http://www.w3.org/2001/XMLSchema-instance\x01schemaLocation";
// Input is fed to expat in 64 KiB pieces, so each length fits the int that XML_Parse takes.
constexpr std::size_t kFeedChunk = 64 * 1024;

const char* const kUnexpectedElement = "unexpected element encountered";
const char* const kExpectedElement = "expected element not encountered";
const char* const kUnexpectedAttribute = "unexpected attribute encountered";
const char* const kExpectedAttribute = "expected attribute not encountered";
const char* const kUnexpectedCharacters = "unexpected characters encountered";
const char* const kInvalidUnsignedInt = "invalid unsignedInt value";

// Lets the unique_ptr free the expat parser however the Parser is left, a thrown failure included.
struct ParserFree {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

// One open element: where its content model stands, and its attributes and text.
struct Frame {
    Element element;
    std::size_t particle = 0; // current position in the rule's sequence
    unsigned count = 0;       // occurrences at that position so far
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;

    // Looks the name up linearly and returns the first attribute that has it. Null means the
    // element did not carry it.
    const std::string* Attribute(const char* name) const {
        for (const auto& [key, value] : attributes) {
            if (key == name) {
                return &value;
            }
        }
        return nullptr;
    }
};

// Only these four whitespace characters count as blank. Element-only content may be indented and
// broken into lines, but may hold no other text.
bool IsBlank(const char* text, int length) {
    for (int i = 0; i < length; ++i) {
        char c = text[i];
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
            return false;
        }
    }
    return true;
}

// Elements that are not steps map to ProgressStepType_Invalid. Start calls this only for elements
// that IsStep accepts.
EFirmwareUpdateProgressStepType StepType(Element element) {
    switch (element) {
    case Element::FeatureWrite:
        return ProgressStepType_FeatureWrite;
    case Element::FeatureExecute:
        return ProgressStepType_FeatureExecute;
    case Element::FeatureAssert:
        return ProgressStepType_FeatureAssert;
    case Element::FileUpload:
        return ProgressStepType_FileUpload;
    case Element::DeviceReset:
        return ProgressStepType_DeviceReset;
    default:
        return ProgressStepType_Invalid;
    }
}

class Parser {
public:
    explicit Parser(IControlXmlHandler& handler) : m_handler(handler) {
        m_parser.reset(XML_ParserCreateNS(nullptr, kNamespaceSeparator));
        if (!m_parser) {
            GCTHROW(BadAllocException, "Failed to create the XML parser.");
        }
        XML_SetUserData(m_parser.get(), this);
        XML_SetElementHandler(m_parser.get(), &Parser::OnStart, &Parser::OnEnd);
        XML_SetCharacterDataHandler(m_parser.get(), &Parser::OnText);
        // The Document frame at the bottom of the stack stands for the document itself, so the top
        // element is checked against the Document rule like any other child.
        m_stack.push_back(Frame{Element::Document, 0, 0, {}, {}});
    }

    void Parse(const std::uint8_t* data, std::size_t size) {
        std::size_t offset = 0;
        // The do-while makes one final call even for empty input, so expat reports the missing
        // root element rather than the parse passing silently.
        do {
            std::size_t length = std::min(kFeedChunk, size - offset);
            bool last = offset + length == size;
            XML_Status status =
                XML_Parse(m_parser.get(), reinterpret_cast<const char*>(data) + offset,
                          static_cast<int>(length), last ? XML_TRUE : XML_FALSE);
            // The kept failure is checked before expat's status. Stopping the parser also makes
            // XML_Parse fail, and the callback's own exception is the one that explains why.
            if (m_failure) {
                std::rethrow_exception(m_failure);
            }
            if (status != XML_STATUS_OK) {
                Fail(XML_ErrorString(XML_GetErrorCode(m_parser.get())));
            }
            offset += length;
        } while (offset < size);
    }

private:
    // expat is C: nothing may be thrown through it. A failure inside a callback is kept,
    // parsing is stopped, and the failure is raised again once expat has returned.
    template <typename Body>
    static void Guarded(void* self, Body body) {
        Parser* parser = static_cast<Parser*>(self);
        // Once a failure is kept, any callback expat still makes does nothing, so the first
        // failure is the one raised.
        if (parser->m_failure) {
            return;
        }
        try {
            body(*parser);
        } catch (...) {
            parser->m_failure = std::current_exception();
            XML_StopParser(parser->m_parser.get(), XML_FALSE);
        }
    }

    static void OnStart(void* self, const XML_Char* name, const XML_Char** attributes) {
        Guarded(self, [&](Parser& p) { p.Start(name, attributes); });
    }
    static void OnEnd(void* self, const XML_Char*) {
        Guarded(self, [](Parser& p) { p.End(); });
    }
    static void OnText(void* self, const XML_Char* text, int length) {
        Guarded(self, [&](Parser& p) { p.Text(text, length); });
    }

    // The position in the message is where expat stands when the error is found.
    [[noreturn]] void Fail(const char* message) const {
        GCTHROW(RuntimeException,
                "Error while parsing XML stream at line %lu and column %lu : '%s'",
                static_cast<unsigned long>(XML_GetCurrentLineNumber(m_parser.get())),
                static_cast<unsigned long>(XML_GetCurrentColumnNumber(m_parser.get())), message);
    }

    // The element of an expat name, if it is one of ours in our namespace.
    static std::optional<Element> Resolve(const char* name) {
        // A name without the separator has no namespace, so it cannot be one of ours.
        const char* separator = std::strchr(name, kNamespaceSeparator);
        if (!separator) {
            return std::nullopt;
        }
        std::size_t uriLength = static_cast<std::size_t>(separator - name);
        // Both length and bytes must agree, so a namespace that merely begins with kGufNamespace
        // is rejected.
        if (uriLength != std::strlen(kGufNamespace) ||
            std::strncmp(name, kGufNamespace, uriLength) != 0) {
            return std::nullopt;
        }
        return ElementByName(separator + 1);
    }

    // Advances the parent's content model past `child`, or fails.
    void Accept(Frame& parent, Element child) {
        const ElementRule& rule = RuleOf(parent.element);
        if (rule.content == Content::Text) {
            Fail(kUnexpectedElement);
        }
        // AnyStep content takes any number of steps, in any order.
        if (rule.content == Content::AnyStep) {
            if (!IsStep(child)) {
                Fail(kUnexpectedElement);
            }
            return;
        }
        // Walks forward from the current particle. For particles A(min 1, max 1) and B(min 0, max
        // 0), a second A after one A cannot stay at A and cannot match B. The walk runs off the
        // end, so it fails as unexpected.
        while (parent.particle < rule.particles.size()) {
            const Particle& particle = rule.particles[parent.particle];
            // A max of 0 means no upper bound.
            if (particle.element == child && (particle.max == 0 || parent.count < particle.max)) {
                ++parent.count;
                return;
            }
            // A particle may be left behind only after it has occurred at least min times.
            if (parent.count < particle.min) {
                Fail(kExpectedElement);
            }
            ++parent.particle;
            parent.count = 0;
        }
        Fail(kUnexpectedElement);
    }

    void CheckComplete(const Frame& frame) {
        const ElementRule& rule = RuleOf(frame.element);
        if (rule.content != Content::Sequence) {
            return;
        }
        std::size_t position = frame.particle;
        unsigned count = frame.count;
        // The current particle is judged by its count so far, and every later particle by a count
        // of zero. For A(min 1) and B(min 1) with only A seen, the check fails at B.
        for (; position < rule.particles.size(); ++position, count = 0) {
            if (count < rule.particles[position].min) {
                Fail(kExpectedElement);
            }
        }
    }

    void Start(const char* name, const char** attributes) {
        std::optional<Element> element = Resolve(name);
        if (!element) {
            Fail(kUnexpectedElement);
        }
        // The child must fit its parent's content model before its own frame exists.
        Accept(m_stack.back(), *element);
        const ElementRule& rule = RuleOf(*element);
        Frame frame{*element, 0, 0, {}, {}};
        // expat passes attributes as a null-terminated array of name and value pairs, so the loop
        // steps by two.
        for (const char** attribute = attributes; *attribute; attribute += 2) {
            const AttributeRule* match = nullptr;
            for (const AttributeRule& candidate : rule.attributes) {
                if (std::strcmp(candidate.name, attribute[0]) == 0) {
                    match = &candidate;
                }
            }
            if (!match) {
                if (*element == Element::GufRuleSet &&
                    std::strcmp(attribute[0], kSchemaInstanceLocation) == 0) {
                    continue;
                }
                Fail(kUnexpectedAttribute);
            }
            // Unsigned-int attributes are validated here but kept as text.
            if (match->unsignedInt && !ParseUnsignedInt(attribute[1])) {
                Fail(kInvalidUnsignedInt);
            }
            frame.attributes.emplace_back(attribute[0], attribute[1]);
        }
        m_stack.push_back(std::move(frame));
        if (IsStep(*element)) {
            // A new step starts from an empty m_step, which its child elements then fill through
            // Deliver.
            m_step = SFirmwareUpdateStep{};
            m_step.type = StepType(*element);
        }
    }

    void Text(const char* text, int length) {
        Frame& frame = m_stack.back();
        if (RuleOf(frame.element).content == Content::Text) {
            // expat may split one element's text across several calls, so the pieces are appended.
            frame.text.append(text, static_cast<std::size_t>(length));
        } else if (!IsBlank(text, length)) {
            Fail(kUnexpectedCharacters);
        }
    }

    void End() {
        // The checks below run before the pop, and Deliver runs after it, working from the
        // moved-out frame.
        Frame frame = std::move(m_stack.back());
        const ElementRule& rule = RuleOf(frame.element);
        CheckComplete(frame);
        for (const AttributeRule& attribute : rule.attributes) {
            if (attribute.required && !frame.Attribute(attribute.name)) {
                Fail(kExpectedAttribute);
            }
        }
        std::optional<std::uint32_t> number;
        // A number in an element's text is checked at the element's end, when all of its text has
        // arrived.
        if (rule.unsignedIntText) {
            number = ParseUnsignedInt(frame.text);
            if (!number) {
                Fail(kInvalidUnsignedInt);
            }
        }
        m_stack.pop_back();
        Deliver(frame, number);
    }

    static std::string AttributeOrEmpty(const Frame& frame, const char* name) {
        const std::string* value = frame.Attribute(name);
        return value ? *value : std::string();
    }

    // Moves a finished element's data into what its parent builds.
    void Deliver(Frame& frame, std::optional<std::uint32_t> number) {
        // Children of a step fill m_step, a finished step joins m_procedure, and entries and
        // conditions join m_update. A closing Procedure or Update is handed to the handler and
        // then reset, so the next one starts empty.
        switch (frame.element) {
        case Element::Procedure:
            m_procedure.id = AttributeOrEmpty(frame, "Id");
            m_handler.OnProcedure(std::move(m_procedure));
            m_procedure = ParsedProcedure{};
            break;
        case Element::Update:
            m_update.procedureId = AttributeOrEmpty(frame, "ProcedureId");
            m_handler.OnUpdate(std::move(m_update));
            m_update = ParsedUpdate{};
            break;
        case Element::Entry:
            m_update.entries.push_back(ParsedEntry{AttributeOrEmpty(frame, "Key"),
                                                   AttributeOrEmpty(frame, "Lang"),
                                                   std::move(frame.text)});
            break;
        case Element::Condition:
            m_update.conditions.push_back(SFirmwareUpdateCondition{
                AttributeOrEmpty(frame, "Feature"), std::move(frame.text)});
            break;
        case Element::FeatureWrite:
        case Element::FeatureExecute:
        case Element::FeatureAssert:
        case Element::FileUpload:
        case Element::DeviceReset:
            m_procedure.steps.push_back(std::move(m_step));
            m_step = SFirmwareUpdateStep{};
            break;
        case Element::Description:
            m_step.descriptions.push_back(
                SLocalizedText{std::move(frame.text), AttributeOrEmpty(frame, "Lang")});
            break;
        case Element::ExpectedDurationMs:
            m_step.expectedDurationMs = number;
            break;
        case Element::FeatureName:
            m_step.featureName = std::move(frame.text);
            break;
        case Element::Value:
            m_step.value = std::move(frame.text);
            break;
        case Element::MaximumExecutionTimeoutMs:
            m_step.maximumExecutionTimeoutMs = number;
            break;
        case Element::AssertPattern:
            m_step.assertPattern = std::move(frame.text);
            break;
        case Element::Message:
            m_step.message = std::move(frame.text);
            break;
        case Element::DeviceFileName:
            m_step.deviceFileName = std::move(frame.text);
            break;
        case Element::FileName:
            m_step.fileName = std::move(frame.text);
            break;
        case Element::DeviceDiscoveryDelayMs:
            m_step.deviceDiscoveryDelayMs = number;
            break;
        // These elements only contain others and have nothing of their own to keep.
        case Element::Document:
        case Element::GufRuleSet:
        case Element::Info:
            break;
        }
    }

    IControlXmlHandler& m_handler;
    std::unique_ptr<XML_ParserStruct, ParserFree> m_parser;
    // The first failure raised inside a callback; null while parsing goes on.
    std::exception_ptr m_failure;
    std::vector<Frame> m_stack;
    ParsedProcedure m_procedure;
    // The step being built; it is cleared when a step element starts and pushed when it ends.
    SFirmwareUpdateStep m_step;
    ParsedUpdate m_update;
};

} // namespace

// Each call parses one whole document with a fresh parser. The handler gets procedures and updates
// in the order they close.
void ParseControlXml(const std::uint8_t* data, std::size_t size, IControlXmlHandler& handler) {
    Parser parser(handler);
    parser.Parse(data, size);
}

} // namespace GenApi_3_2::Guf
