// Input: one byte of settings, then formula text. Bit 0 of the settings picks integer
// evaluation, bits 1-2 one of four sets of variable values. Any GenICam exception is a
// valid outcome; a crash, a sanitizer report or a read of an undeclared variable is not.
#include <formula/Formula.h>

#include <GCBase/Exception.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

using GenApi_3_2::formula::EvalMode;
using GenApi_3_2::formula::Formula;
using GenApi_3_2::formula::IVariables;
using GenApi_3_2::formula::Symbols;

namespace {

// This equals the number of names in FuzzSymbols' variables and sizes both arrays of ValueSet.
// Check rejects any index at or above it.
constexpr std::size_t kVariableCount = 6;

// GetFloat reads f[index] and GetInteger reads i[index], so each variable has a float value and an
// integer value.
struct ValueSet {
    double f[kVariableCount];
    std::int64_t i[kVariableCount];
};

// Bits 1-2 of the settings byte pick the set. The third and fourth sets hold limits such as int64
// max and min, infinity, NaN and -0.0.
const ValueSet kValueSets[4] = {
    {{3, -2, 0, 100, 0.5, 65534}, {3, -2, 0, 100, 1, 65534}},
    {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
    {{-1, 1e308, -0.0, std::numeric_limits<double>::infinity(), 4294967295.0, -2147483648.0},
     {-1, std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min(), -1,
      4294967295, -2147483648}},
    {{std::numeric_limits<double>::quiet_NaN(), 1e-308, -1e308, 7, 0x7fffffff, 3.5},
     {7, 1, -1, 63, 64, -64}},
};

// The symbols are built once and shared by every run. E3 uses E2, which uses E1, so expressions
// nest three deep.
const Symbols& FuzzSymbols() {
    static const Symbols symbols = [] {
        Symbols s;
        s.variables = {"X", "Y", "Z", "W.Max", "FROM", "TO"};
        s.constants = {{"C1", "3.5"}, {"C2", "0x10"}, {"C3", "-7"}};
        s.expressions = {{"E1", "X + Y * 2"}, {"E2", "E1 ? X / C2 : C1"}, {"E3", "E2 << TO"}};
        return s;
    }();
    return symbols;
}

class FuzzVariables : public IVariables {
public:
    FuzzVariables(const ValueSet& values, const Formula& formula)
        : m_values(values), m_formula(formula) {}
    double GetFloat(std::size_t index) override {
        Check(index);
        return m_values.f[index];
    }
    std::int64_t GetInteger(std::size_t index) override {
        Check(index);
        return m_values.i[index];
    }

private:
    // Every variable read must be one that UsedVariables announced.
    void Check(std::size_t index) const {
        bool announced = false;
        // UsedVariables is scanned on every read, so a variable that the formula did not announce
        // is caught even if its index is in range.
        for (std::size_t used : m_formula.UsedVariables()) {
            announced = announced || used == index;
        }
        if (index >= kVariableCount || !announced) {
            // Abort makes the fuzzer record the input as a crash, not as a valid exception.
            std::abort();
        }
    }

    // Both are references, so the ValueSet and Formula must outlive this object; here both do,
    // within one call of the entry point.
    const ValueSet& m_values;
    const Formula& m_formula;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    // For example, a settings byte of 0x05 gives integer mode (bit 0 set) and value set (5>>1)&3 =
    // 2.
    const EvalMode mode = (data[0] & 1) ? EvalMode::Integer : EvalMode::Float;
    const ValueSet& values = kValueSets[(data[0] >> 1) & 3];
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    Formula formula;
    try {
        formula = Formula::Compile(text, FuzzSymbols(), mode);
    } catch (const GenICam_3_2::GenericException&) {
        return 0;
    }
    // Each evaluation has its own try, so the integer evaluation still runs after the float one
    // throws, whatever mode the formula was compiled in.
    FuzzVariables vars(values, formula);
    try {
        formula.EvaluateFloat(vars);
    } catch (const GenICam_3_2::GenericException&) {
    }
    try {
        formula.EvaluateInteger(vars);
    } catch (const GenICam_3_2::GenericException&) {
    }
    return 0;
}
