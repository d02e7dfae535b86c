// Loading the register part of IntReg, MaskedIntReg, StructEntry, FloatReg, StringReg and
// Register: the address (Address, pAddress, pIndex with Offset or pOffset, and unnamed
// IntSwissKnife formulas, all added up), Length or pLength, AccessMode, pPort and
// Endianess; and a Port's ChunkID or pChunkID (a chunk port) and SwapEndianess. (Cachable
// and PollingTime may stand on any node: Loader.cpp reads them.)

#include "Builder.h"
#include "Text.h"

namespace GenApi_3_2 {
namespace detail {
namespace {

void loadIndexTerm(Builder& b, Draft& d, const pugi::xml_node& c) {
    const Id id = d.id;
    AddressTerm t;
    t.type = AddressTerm::Type::Index;
    t.ref = b.pending(Trim(b.elementText(c)), "pIndex", id);
    if (const char* off = c.attribute("Offset").as_string(nullptr)) {
        std::int64_t v = 0;
        if (!ParseInt64(Trim(off), v)) {
            b.fail(id, "pIndex Offset '%s' is not an integer", off);
        }
        t.offset.setInt(v);
    } else if (const char* poff = c.attribute("pOffset").as_string(nullptr)) {
        t.offset.type = Source::Type::Ref;
        t.offset.ref = b.pending(poff, "pOffset", id);
    }
    RegisterOf(d).address.push_back(t);
}

} // namespace

void LoadRegisterElement(Builder& b, Draft& d, const pugi::xml_node& c, Elem el) {
    std::string_view text = Trim(b.elementText(c));
    const Id id = d.id;
    switch (el) { // a Port's elements first: they add no register part
    case Elem::ChunkID:
    case Elem::pChunkID:
        d.n.portFlags |= kChunkPort;
        return;
    case Elem::SwapEndianess:
        if (text == "Yes") {
            d.n.portFlags |= kSwapEndianess;
        }
        return;
    default:
        break;
    }
    switch (el) {
    case Elem::Address: {
        AddressTerm t;
        t.literal = b.intText(id, c);
        RegisterOf(d).address.push_back(t);
        break;
    }
    case Elem::pAddress: {
        AddressTerm t;
        t.type = AddressTerm::Type::Ref;
        t.ref = b.pending(text, "pAddress", id);
        RegisterOf(d).address.push_back(t);
        break;
    }
    case Elem::pIndex: // of a register kind; elsewhere it selects a value (Values.Load.cpp)
        loadIndexTerm(b, d, c);
        break;
    case Elem::Length: {
        Source length = b.literal(id, c, Kind::Integer);
        RegisterOf(d).length = length;
        break;
    }
    case Elem::pLength: {
        Source length = b.ref(id, c);
        RegisterOf(d).length = length;
        break;
    }
    case Elem::AccessMode: {
        EAccessMode m = ParseAccessMode(b, id, c);
        RegisterOf(d).accessMode = m;
        break;
    }
    case Elem::pPort: {
        Id port = b.pending(text, "pPort", id);
        RegisterOf(d).port = port;
        break;
    }
    case Elem::Endianess:
        RegisterOf(d).littleEndian = text != "BigEndian";
        break;
    default:
        break;
    }
}

void AddAddressFormula(Builder& b, Draft& d, const pugi::xml_node& c) {
    // Its elements are read as an IntSwissKnife's; only its formula parts are kept.
    Store scratch;
    Draft inner;
    inner.id = d.id;
    inner.n.kind = Kind::IntSwissKnife;
    inner.records = &scratch;
    for (pugi::xml_node g = c.first_child(); g; g = g.next_sibling()) {
        if (g.type() == pugi::node_element) {
            b.readProperty(inner, g, Classify(g));
        }
    }
    if (!inner.parts.hasFormula) {
        b.fail(d.id, "the address formula has no Formula element");
    }
    AddressTerm t;
    t.type = AddressTerm::Type::Formula;
    t.formula = static_cast<std::uint32_t>(CompileFormula(b, d.id, inner.parts.formula, inner.parts,
                                                          formula::EvalMode::Integer, 0, kNone));
    RegisterOf(d).address.push_back(t);
}

} // namespace detail
} // namespace GenApi_3_2
