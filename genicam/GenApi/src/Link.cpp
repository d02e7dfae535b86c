// Linking a loaded store: every pending reference resolved and checked, the reverse edges
// (clients) that invalidation follows, and the check for reference cycles.
#include "Builder.h"

#include <algorithm>

namespace GenApi_3_2 {
namespace detail {

namespace {

constexpr Id kPendingBit = 0x80000000u;

// Visits every formula a node evaluates: its own (SwissKnife, converters) and the formulas
// of its register address.
template <class F>
void forEachFormula(const Store& s, const Node& n, F f) {
    if (n.calc != kNone) {
        const CalculationRecord& c = s.calculations[n.calc];
        for (std::int32_t fi : {c.formula, c.formulaFrom, c.formulaTo}) {
            if (fi >= 0) {
                f(s.formulas[static_cast<std::size_t>(fi)]);
            }
        }
    }
    if (n.reg != kNone) {
        for (const AddressTerm& t : s.registers[n.reg].address) {
            if (t.type == AddressTerm::Type::Formula) {
                f(s.formulas[t.formula]);
            }
        }
    }
}

} // namespace

Id Builder::resolve(Id slot) {
    if (slot == kNone || !(slot & kPendingBit)) {
        return slot;
    }
    const PendingRef& p = m_pending[slot & ~kPendingBit];
    Id id = m_store.find(p.name);
    if (id == kNone) {
        fail(p.owner, "%s refers to '%s', which is not defined", p.element, std::string(p.name));
    }
    return id;
}

// Visits every reference slot of a node with its role: 'd' a value the node reads,
// 'w' a node it writes to, 'i' an invalidator, 'f' a feature, 's' a selected node,
// 'e' an entry, 'p' its port.
template <class F>
void Builder::forEachRef(Id id, F f) {
    Store& s = m_store;
    Node& n = s.nodes[id];
    f(n.pIsImplemented, 'd');
    f(n.pIsAvailable, 'd');
    f(n.pIsLocked, 'd');
    if (n.value != kNone) {
        ValueRecord& v = s.values[n.value];
        if (v.value.isRef()) {
            f(v.value.ref, 'd');
        }
        for (Id& c : v.copies) {
            f(c, 'w');
        }
        f(v.pIndex, 'd');
        for (IndexedSource& is : v.indexed) {
            if (is.value.isRef()) {
                f(is.value.ref, 'd');
            }
        }
        for (Source* src : {&v.valueDefault, &v.min, &v.max, &v.inc}) {
            if (src->isRef()) {
                f(src->ref, 'd');
            }
        }
    }
    if (n.command != kNone && s.commands[n.command].commandValue.isRef()) {
        f(s.commands[n.command].commandValue.ref, 'd');
    }
    if (n.reg != kNone) {
        RegisterRecord& r = s.registers[n.reg];
        if (r.length.isRef()) {
            f(r.length.ref, 'd');
        }
        for (AddressTerm& t : r.address) {
            if (t.type == AddressTerm::Type::Ref || t.type == AddressTerm::Type::Index) {
                f(t.ref, 'd');
            }
            if (t.offset.isRef()) {
                f(t.offset.ref, 'd');
            }
        }
        f(r.port, 'p');
    }
    if (n.enumeration != kNone) {
        for (Id& e : s.enumerations[n.enumeration].entries) {
            f(e, 'e');
        }
    }
    if (n.category != kNone) {
        for (Id& x : s.categories[n.category].features) {
            f(x, 'f');
        }
    }
    for (Id& x : n.selected) {
        f(x, 's');
    }
    for (Id& x : m_invalidators[id]) {
        f(x, 'i');
    }
}

// Formula variables that name an enumeration's entry ("X.Entry.Sym").
void Builder::linkEntries() {
    Store& s = m_store;
    for (const PendingEntry& pe : m_pendingEntries) {
        Variable& v = s.formulas[pe.formula].variables[pe.variable];
        const Node& target = s.nodes[v.node];
        if (target.enumeration != kNone) {
            for (Id e : s.enumerations[target.enumeration].entries) {
                Id eid = resolve(e);
                const Node& en = s.nodes[eid];
                std::uint32_t entryName = en.entry == kNone ? 0 : s.entries[en.entry].entryName;
                std::uint32_t symbolic = en.entry == kNone ? 0 : s.entries[en.entry].symbolic;
                if (s.str(entryName) == pe.symbolic || s.str(symbolic) == pe.symbolic) {
                    v.entry = eid;
                }
            }
        }
        if (v.entry == kNone) {
            fail(pe.owner, "a formula variable names entry '%s', which '%s' does not have",
                 pe.symbolic, s.nameOf(v.node));
        }
    }
}

void Builder::link() {
    Store& s = m_store;
    for (CompiledFormula& cf : s.formulas) {
        for (Variable& v : cf.variables) {
            v.node = resolve(v.node);
        }
    }
    linkEntries();
    for (Id id = 0; id < s.nodes.size(); ++id) {
        forEachRef(id, [&](Id& slot, char role) {
            slot = resolve(slot);
            if (slot == kNone) {
                return;
            }
            Kind tk = s.nodes[slot].kind;
            if (role == 'p' && tk != Kind::Port) {
                fail(id, "pPort refers to '%s', which is not a Port", s.nameOf(slot));
            }
            if (role == 'e' && tk != Kind::EnumEntry) {
                fail(id, "pEnumEntry refers to '%s', which is not an EnumEntry", s.nameOf(slot));
            }
            if (role == 'e') {
                s.entries[s.nodes[slot].entry].parent = id;
            }
        });
    }
    addClients();
    Id root = s.find("Root");
    if (root != kNone && s.nodes[root].kind == Kind::Category) {
        s.root = root;
    }
}

// Reverse edges: a node is a client of what it reads and of its invalidators.
void Builder::addClients() {
    Store& s = m_store;
    for (Id id = 0; id < s.nodes.size(); ++id) {
        auto addClient = [&](Id target) {
            if (target != kNone && target != id) {
                std::vector<Id>& cl = s.nodes[target].clients;
                if (cl.empty() || cl.back() != id) {
                    cl.push_back(id);
                }
            }
        };
        forEachRef(id, [&](Id& slot, char role) {
            if (role == 'd' || role == 'i' || role == 'e') {
                addClient(slot);
            } else if (role == 's' && slot != id) {
                // A selector's write changes what its selected features show on the device.
                std::vector<Id>& cl = s.nodes[id].clients;
                if (std::find(cl.begin(), cl.end(), slot) == cl.end()) {
                    cl.push_back(slot);
                }
            }
        });
        const Node& n = s.nodes[id];
        forEachFormula(s, n, [&](const CompiledFormula& cf) {
            for (const Variable& v : cf.variables) {
                addClient(v.node);
            }
        });
        if (n.kind == Kind::EnumEntry && s.entryOf(n).parent != kNone) {
            addClient(s.entryOf(n).parent);
        }
        if (IsRegisterKind(n.kind) && s.registerOf(n).port == kNone) {
            fail(id, "the register has no pPort");
        }
    }
}

void Builder::checkCycles() {
    // Refused at load, as the reference refuses them: in schema 1.1 descriptions, cycles
    // through the links that decide a value (pValue, formula variables), its limits, its
    // access or its address (pAddress, address formulas), not through pIndex, pLength or
    // enumeration entries (an entry's pIsImplemented may read its own selector).
    // Schema 1.0 descriptions are not checked. Evaluation finds the cycles left.
    if (m_schemaMinor == 0) {
        return;
    }
    Store& s = m_store;
    const std::size_t count = s.nodes.size();
    // Edges in one flat list: node i's targets are deps[first[i] .. first[i + 1]).
    std::vector<std::uint32_t> first(count + 1, 0);
    std::vector<Id> deps;
    for (Id id = 0; id < count; ++id) {
        first[id] = static_cast<std::uint32_t>(deps.size());
        const Node& n = s.nodes[id];
        auto edge = [&](Id to) {
            if (to != kNone && s.nodes[to].kind != Kind::EnumEntry) {
                deps.push_back(to);
            }
        };
        if (n.kind == Kind::EnumEntry) {
            continue;
        }
        edge(n.pIsImplemented);
        edge(n.pIsAvailable);
        edge(n.pIsLocked);
        if (n.value != kNone) {
            const ValueRecord& v = s.values[n.value];
            for (const Source* src : {&v.value, &v.min, &v.max, &v.inc}) {
                if (src->isRef()) {
                    edge(src->ref);
                }
            }
        }
        if (n.reg != kNone) {
            for (const AddressTerm& t : s.registers[n.reg].address) {
                if (t.type == AddressTerm::Type::Ref) {
                    edge(t.ref);
                }
            }
        }
        forEachFormula(s, n, [&](const CompiledFormula& cf) {
            for (const Variable& v : cf.variables) {
                edge(v.node);
            }
        });
    }
    first[count] = static_cast<std::uint32_t>(deps.size());
    std::vector<std::uint8_t> color(count, 0); // 0 new, 1 on the path, 2 done
    std::vector<std::pair<Id, std::size_t>> stack;
    for (Id start = 0; start < count; ++start) {
        if (color[start] != 0) {
            continue;
        }
        stack.push_back({start, 0});
        color[start] = 1;
        while (!stack.empty()) {
            auto& [id, next] = stack.back();
            if (first[id] + next < first[id + 1]) {
                Id to = deps[first[id] + next++];
                if (color[to] == 1) {
                    std::string path = s.nameOf(to);
                    for (auto it = stack.rbegin(); it != stack.rend() && it->first != to; ++it) {
                        path = s.nameOf(it->first) + " -> " + path;
                    }
                    path = s.nameOf(to) + " -> " + path;
                    fail(to, "reference cycle: %s", path);
                }
                if (color[to] == 0) {
                    color[to] = 1;
                    stack.push_back({to, 0});
                }
            } else {
                color[id] = 2;
                stack.pop_back();
            }
        }
    }
}

} // namespace detail
} // namespace GenApi_3_2
