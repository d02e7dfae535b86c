// Loading enumerations and their entries: the entries nested in an Enumeration (each a
// node of its own) or named by pEnumEntry (1.0 descriptions), and an entry's Value,
// NumericValue, Symbolic and IsSelfClearing. An Enumeration's Value or pValue is read with
// the value part (Values.Load.cpp).
#include "Builder.h"
#include "Text.h"

namespace GenApi_3_2 {
namespace detail {
namespace {

EntryRecord& entryOf(Draft& d) {
    return RecordOf(d.records->entries, d.n.entry);
}

} // namespace

void LoadEnumerationElement(Builder& b, Draft& d, const pugi::xml_node& c, Elem el) {
    std::string_view text = Trim(b.elementText(c));
    switch (el) {
    case Elem::Value: { // of an EnumEntry
        std::int64_t v = b.intText(d.id, c);
        entryOf(d).value = v;
        break;
    }
    case Elem::NumericValue: {
        double v = 0;
        if (!ParseDouble(text, v)) {
            b.fail(d.id, "NumericValue '%s' is not a number", std::string(text));
        }
        b.checkRange(d.id, c, text, v, false);
        EntryRecord& e = entryOf(d);
        e.numericValue = v;
        e.hasNumeric = true;
        break;
    }
    case Elem::Symbolic: {
        std::uint32_t symbolic = b.intern(text);
        entryOf(d).symbolic = symbolic;
        break;
    }
    case Elem::IsSelfClearing:
        entryOf(d).selfClearing = text == "Yes";
        break;
    case Elem::pEnumEntry: {
        Id entry = b.pending(text, "pEnumEntry", d.id);
        RecordOf(d.records->enumerations, d.n.enumeration).entries.push_back(entry);
        break;
    }
    default:
        break;
    }
}

void AddNestedEntry(Builder& b, Draft& enumeration, const pugi::xml_node& c) {
    Store& s = b.store();
    std::string entryName(Trim(c.attribute("Name").value()));
    std::string composite = "EnumEntry_" + s.str(enumeration.n.name) + "_" + entryName;
    Draft d;
    d.n.kind = Kind::EnumEntry;
    d.n.name = b.intern(composite);
    d.n.nameSpace = enumeration.n.nameSpace;
    const std::uint32_t name = b.intern(entryName);
    const Id entry = b.beginNode(d);
    EntryRecord& e = entryOf(d);
    e.parent = enumeration.id;
    e.entryName = name;
    b.readChildren(c, d, false);
    EntryRecord& read = s.entries[d.n.entry];
    if (d.n.displayName == 0) {
        d.n.displayName = read.entryName;
    }
    if (read.symbolic == 0) {
        read.symbolic = read.entryName;
    }
    b.endNode(d);
    s.byName.emplace(composite, entry); // a repeated entry keeps the first
    RecordOf(enumeration.records->enumerations, enumeration.n.enumeration).entries.push_back(entry);
}

} // namespace detail
} // namespace GenApi_3_2
