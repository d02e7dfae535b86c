// Evaluation over the node store: access modes, values, limits, register transfers,
// caching and invalidation. Callers check access at the interface; the engine reads on.
//
// One class; its parts are defined beside the family they serve: Engine.cpp holds the
// entry points that choose the family of a node, families/<Family>.Eval.cpp the rest.
#pragma once

#include "Store.h"

#include "GenApi/IPort.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace GenApi_3_2 {
namespace detail {

class Engine {
public:
    explicit Engine(Store& store);

    Store& store() { return m_s; }
    const Node& node(Id id) const { return m_s.nodes[id]; }
    const std::string& name(Id id) const { return m_s.nameOf(id); }

    void connect(Id port, IPort* p) { m_ports[port] = p; }
    IPort* portOf(Id port) const { return m_ports[port]; }

    EAccessMode access(Id id);

    std::int64_t getInt(Id id, bool ignoreCache);
    double getFloat(Id id, bool ignoreCache);
    bool getBool(Id id, bool ignoreCache);
    std::string getString(Id id, bool ignoreCache);
    Id currentEntry(Id enumeration, bool ignoreCache);
    // A category's pFeature nodes.
    const std::vector<Id>& features(Id category) const;

    void setInt(Id id, std::int64_t v, bool verify);
    void setFloat(Id id, double v, bool verify);
    void setBool(Id id, bool v, bool verify);
    void setString(Id id, const std::string& v, bool verify);
    void setEntry(Id enumeration, std::int64_t v, bool verify);

    std::int64_t intMin(Id id);
    std::int64_t intMax(Id id);
    std::int64_t intInc(Id id);
    double floatMin(Id id);
    double floatMax(Id id);
    bool floatHasInc(Id id);
    double floatInc(Id id);

    void execute(Id command, bool verify);
    bool isDone(Id command);

    std::int64_t registerAddress(Id id);
    std::int64_t registerLength(Id id);
    void readRegister(Id id, std::uint8_t* buf, std::int64_t len, bool ignoreCache);
    void writeRegister(Id id, const std::uint8_t* buf, std::int64_t len);
    bool cacheValid(Id id) const { return m_cache[id].valid; }

    std::string toString(Id id, bool ignoreCache);
    void fromString(Id id, const std::string& text, bool verify);

    // Drops the node's own cache and the caches of every node that depends on it.
    void invalidate(Id id);
    void invalidateAll();
    // A device event arrived: the nodes with that EventID (normalized), and for an event
    // port the registers read through it, drop their caches.
    void invalidateEvent(const std::string& eventID);
    void poll(std::int64_t elapsed);

    // Checks, as the interfaces do before a read or a write.
    void requireReadable(Id id);
    void requireWritable(Id id);

    // Evaluation of formula variables and converter values.
    double variableFloat(const Variable& v, bool ignoreCache, const double* from);
    std::int64_t variableInt(const Variable& v, bool ignoreCache, const std::int64_t* from);

private:
    struct Cache {
        std::vector<std::uint8_t> bytes;
        std::int64_t address = 0;
        std::int64_t age = 0;
        bool valid = false;
    };
    class Depth;

    // Engine.cpp
    std::int64_t computeInt(Id id, bool ignoreCache);
    double computeFloat(Id id, bool ignoreCache);
    void forgetDown(Id id);
    void invalidateClients(Id id);
    [[noreturn]] void notSupported(Id id, const char* what) const;
    [[noreturn]] void invalidText(Id id, const std::string& text) const;
    // Access.Eval.cpp
    EAccessMode computeAccess(Id id);
    EAccessMode valueBaseAccess(Id id, EAccessMode& m);
    EAccessMode registerBaseAccess(Id id, EAccessMode& m);
    void readDependency(Id dep, EAccessMode& m);
    void formulaDependencies(Id id, std::int32_t formula, EAccessMode& m);
    // Values.Eval.cpp
    Source& selectedSource(Id id, bool ignoreCache);
    std::int64_t sourceInt(const Source& s, bool ignoreCache);
    double sourceFloat(const Source& s, bool ignoreCache);
    void writeSourceInt(Id owner, Source& s, std::int64_t v, bool verify);
    // Integers.Eval.cpp
    std::int64_t decodeInt(Id id, bool ignoreCache);
    void encodeInt(Id id, std::int64_t v);
    void setInteger(Id id, std::int64_t v, bool verify);
    std::int64_t integerRegisterMin(Id id);
    std::int64_t integerRegisterMax(Id id);
    void checkIntRange(Id id, std::int64_t v);
    // Floats.Eval.cpp
    double readFloatReg(Id id, bool ignoreCache);
    void writeFloatReg(Id id, double v);
    void setFloatValue(Id id, double v, bool verify);
    void checkFloatRange(Id id, double v);
    // Strings.Eval.cpp
    std::string readStringReg(Id id, bool ignoreCache);
    void writeStringReg(Id id, const std::string& v);
    // Registers.Eval.cpp
    bool arrivesLittleEndian(Id id) const;
    std::uint64_t readRaw(Id id, bool ignoreCache);
    void writeRaw(Id id, std::uint64_t raw);
    std::int64_t bufferLength(Id id);
    std::string registerText(Id id, bool ignoreCache);
    void registerFromText(Id id, std::string_view text, const std::string& original);
    IPort* connectedPort(Id id, const RegisterRecord& r) const;
    // Formulas.Eval.cpp
    double evalFloat(std::int32_t formula, bool ignoreCache, const double* from);
    std::int64_t evalInt(std::int32_t formula, bool ignoreCache, const std::int64_t* from);
    template <class T>
    std::pair<T, T> converterLimits(Id id, std::pair<T, T> fullRange);
    // Enumerations.Eval.cpp
    void enumerationFromText(Id id, const std::string& text, bool verify);

    // Results computed during one outermost evaluation, so that a node read through many
    // paths (diamonds of references) is evaluated once per call, not once per path.
    struct Memo {
        std::uint32_t accessEpoch = 0;
        std::uint32_t intEpoch = 0;
        std::uint32_t floatEpoch = 0;
        EAccessMode access = NI;
        std::int64_t i = 0;
        double f = 0;
    };
    void forgetMemo() { ++m_evalEpoch; }

    Store& m_s;
    std::vector<Memo> m_memo;
    std::uint32_t m_evalEpoch = 1;
    std::vector<IPort*> m_ports;
    std::vector<Cache> m_cache;
    std::vector<std::uint32_t> m_mark;
    std::uint32_t m_epoch = 0;
    int m_depth = 0;
    std::vector<std::uint16_t> m_active;              // per node: the Steps under way
    std::vector<std::pair<Id, std::uint16_t>> m_path; // the steps under way, outermost first
};

// What an evaluation step computes of a node. A step that, to finish, needs the same step
// of the same node runs around a reference cycle: the cycle check at load leaves some
// (those a description's schema allows), so evaluation finds them.
enum class Step : std::uint8_t {
    Untracked, // walks that may meet a node twice by design (invalidation)
    Access,
    Int,
    Float,
    IntMin,
    IntMax,
    IntInc,
    FloatMin,
    FloatMax,
    String,
    SetInt,
    SetFloat,
    SetString,
    Address,
};

// Guards every evaluation step: counts the nesting (a description may chain references
// deeply), refuses a step that runs around a cycle, and starts a new memo generation for
// each outermost evaluation.
class Engine::Depth {
public:
    static constexpr int kMaxDepth = 200;

    Depth(Engine& e, Id id, Step step) : m_e(e), m_id(id), m_bit(bitOf(step)) {
        if (m_e.m_depth == 0) {
            m_e.forgetMemo(); // a new outermost evaluation
        }
        if (m_e.m_active[id] & m_bit) {
            cycle(e, id, m_bit);
        }
        if (m_e.m_depth >= kMaxDepth) {
            tooDeep(e, id);
        }
        ++m_e.m_depth;
        m_e.m_active[id] |= m_bit;
        m_e.m_path.push_back({id, m_bit});
    }
    ~Depth() {
        --m_e.m_depth;
        m_e.m_active[m_id] &= static_cast<std::uint16_t>(~m_bit);
        m_e.m_path.pop_back();
    }
    Depth(const Depth&) = delete;
    Depth& operator=(const Depth&) = delete;

    // Whether the step of the node is under way (an access mode met again adds nothing).
    static bool Active(const Engine& e, Id id, Step step) {
        return (e.m_active[id] & bitOf(step)) != 0;
    }

private:
    static std::uint16_t bitOf(Step step) {
        return step == Step::Untracked ? 0
                                       : static_cast<std::uint16_t>(1u << static_cast<int>(step));
    }
    [[noreturn]] static void tooDeep(const Engine& e, Id id);
    [[noreturn]] static void cycle(const Engine& e, Id id, std::uint16_t bit);

    Engine& m_e;
    Id m_id;
    std::uint16_t m_bit;
};

} // namespace detail
} // namespace GenApi_3_2
