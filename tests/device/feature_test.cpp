// The features of the simulated camera: typed reads, writes and limits per feature kind,
// commands, enumeration entries, attributes, the placeholders, and failures of the
// register port as results.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support.h"

using namespace ZemCam;
using namespace device_test;

namespace {

// Fixture over an opened camera, where `device` and `sim` come from OpenCameraTest. Its helpers
// look a feature up by name and read it in one type. When the feature is invalid or the read is
// not OK, they record a test failure rather than stopping the test.
class Features : public OpenCameraTest {
protected:
    // An unknown name gives index -1, and GetFeature(-1) gives the placeholder (see the
    // Placeholder test). IsValid flags that case, while the returned pointer can still be called.
    Feature* F(const char* name) const {
        Feature* feature = device->GetFeature(device->GetFeatureIndex(name));
        EXPECT_TRUE(feature->IsValid()) << name;
        return feature;
    }
    std::string Text(const char* name) const {
        const char* text = nullptr;
        EXPECT_EQ(F(name)->GetValue(&text), OK) << name;
        // A read that leaves the pointer null returns "(null)", so the std::string is never built
        // from a null pointer.
        return text ? text : "(null)";
    }
    long Long(const char* name) const {
        // Starts at -1, so a read that writes nothing is told apart from a real 0.
        long v = -1;
        EXPECT_EQ(F(name)->GetValue(&v), OK) << name;
        return v;
    }
    double Double(const char* name) const {
        double v = -1;
        EXPECT_EQ(F(name)->GetValue(&v), OK) << name;
        return v;
    }
};

// Feature indices follow the order of the description: the vendor name comes before Width, and
// Width before Gain. For every feature, index lookup and name lookup are inverse to each other.
TEST_F(Features, ListInDescriptionOrder) {
    const int vendor = device->GetFeatureIndex("DeviceVendorName");
    const int width = device->GetFeatureIndex("Width");
    const int gain = device->GetFeatureIndex("Gain");
    EXPECT_GE(vendor, 0);
    EXPECT_LT(vendor, width);
    EXPECT_LT(width, gain);
    for (int i = 0; i < device->GetNumFeatures(); ++i) {
        EXPECT_EQ(device->GetFeature(i)->GetIndex(), i);
        EXPECT_EQ(device->GetFeatureIndex(device->GetFeature(i)->GetName()), i);
    }
    const struct {
        const char* name;
        NodeType type;
    } kinds[] = {
        {"Width", NodeType::Integer},
        {"PixelFormat", NodeType::Enumeration},
        {"Gain", NodeType::Float},
        {"ReverseX", NodeType::Boolean},
        {"DeviceUserID", NodeType::String},
        {"TriggerSoftware", NodeType::Command},
        {"DeviceTemperature", NodeType::Float},
    };
    // Each listed name is checked against the node type it must report, covering all six kinds the
    // tests below use.
    for (const auto& k : kinds) {
        EXPECT_EQ(F(k.name)->GetType(), k.type) << k.name;
    }
    // Categories, registers, the port, helper nodes and entries are no features.
    const char* const notFeatures[] = {"Root",       "DeviceControl",      "Device", "WidthReg",
                                       "WidthLimit", "GreyHorizontalRamp", "width",  "",
                                       nullptr};
    // GetFeatureIndex gives -1 for categories, registers and entries, for a name that differs only
    // in case ("width"), for the empty string and for null.
    for (const char* name : notFeatures) {
        EXPECT_EQ(device->GetFeatureIndex(name), -1) << (name ? name : "null");
    }
}

// Width is written as long, double and text, and read back in all five types; a nonzero integer
// reads as true.
TEST_F(Features, Integer) {
    Feature* width = F("Width");
    EXPECT_EQ(width->SetValue(640L), OK);
    EXPECT_EQ(Long("Width"), 640);
    EXPECT_EQ(Double("Width"), 640.0);
    EXPECT_EQ(Text("Width"), "640");
    int i = 0;
    bool b = false;
    EXPECT_EQ(width->GetValue(&i), OK);
    EXPECT_EQ(i, 640);
    EXPECT_EQ(width->GetValue(&b), OK);
    EXPECT_TRUE(b);
    // The double 320.9 becomes 320, dropping the fraction rather than rounding to 321.
    EXPECT_EQ(width->SetValue(320.9), OK); // truncated toward zero
    EXPECT_EQ(Long("Width"), 320);
    EXPECT_EQ(width->SetValue("480"), OK);
    EXPECT_EQ(Long("Width"), 480);

    long min = -1, max = -1, inc = -1;
    double dmin = -1;
    EXPECT_EQ(width->GetMin(&min), OK);
    EXPECT_EQ(width->GetMax(&max), OK);
    EXPECT_EQ(width->GetInc(&inc), OK);
    // The same minimum can be read as a long or as a double.
    EXPECT_EQ(width->GetMin(&dmin), OK);
    EXPECT_EQ(min, 16);
    EXPECT_EQ(inc, 16);
    EXPECT_EQ(dmin, 16.0);
    EXPECT_GE(max, 480);
    // What GenApi refuses comes back as AccessError, and the value stays.
    EXPECT_EQ(width->SetValue(max + inc), AccessError);
    // 8 is below the minimum of 16, and 481 is off the 16-step grid that starts at 16 (480 = 16 +
    // 29 * 16). "wide" is no number. Each of these is refused, and Width keeps 480.
    EXPECT_EQ(width->SetValue(8L), AccessError);
    EXPECT_EQ(width->SetValue(481L), AccessError);
    EXPECT_EQ(width->SetValue("wide"), AccessError);
    EXPECT_EQ(Long("Width"), 480);
    // Execute on a feature that is not a command gives AccessDenied. IsExecuteDone then returns
    // true and hands back that same result.
    EXPECT_EQ(width->Execute(), AccessDenied);
    Result done = OK;
    EXPECT_TRUE(width->IsExecuteDone(&done));
    EXPECT_EQ(done, AccessDenied);
    EXPECT_EQ(width->GetNumEnumEntries(), 0);
    EXPECT_EQ(width->GetAccessMode(), RW);
    EXPECT_TRUE(width->IsVisible());
}

TEST_F(Features, Float) {
    Feature* gain = F("Gain");
    EXPECT_EQ(gain->SetValue(2.5), OK);
    EXPECT_EQ(Double("Gain"), 2.5);
    EXPECT_EQ(Long("Gain"), 2);
    EXPECT_EQ(gain->SetValue(3L), OK);
    EXPECT_EQ(Double("Gain"), 3.0);
    EXPECT_EQ(gain->SetValue("12.75"), OK);
    EXPECT_EQ(Double("Gain"), 12.75);
    EXPECT_EQ(gain->SetValue(24.5), AccessError);
    EXPECT_EQ(gain->SetValue(-1.0), AccessError);

    double dmax = -1;
    long max = -1, min = -1;
    EXPECT_EQ(gain->GetMax(&dmax), OK);
    // The double maximum of 24.0 reads as 24 through a long.
    EXPECT_EQ(gain->GetMax(&max), OK);
    EXPECT_EQ(gain->GetMin(&min), OK);
    EXPECT_EQ(dmax, 24.0);
    EXPECT_EQ(max, 24);
    EXPECT_EQ(min, 0);
    // A read-only float computed from a register.
    Feature* temperature = F("DeviceTemperature");
    EXPECT_EQ(temperature->GetAccessMode(), RO);
    double t = 0;
    EXPECT_EQ(temperature->GetValue(&t), OK);
    long truncated = 0;
    EXPECT_EQ(temperature->GetValue(&truncated), OK);
    // The long read equals the double read truncated toward zero, whatever temperature the
    // simulator reports, so the test does not depend on the value.
    EXPECT_EQ(truncated, static_cast<long>(std::trunc(t)));
    EXPECT_EQ(temperature->SetValue(20.0), AccessError);
}

// Any nonzero long sets the boolean, so 5 gives 1. In the double cases, 0.4 gives 0 and -2.0 gives
// 1.
TEST_F(Features, Boolean) {
    Feature* reverse = F("ReverseX");
    const struct {
        const char* name;
        bool useDouble;
        double value;
        long expected;
    } writes[] = {
        {"long 1", false, 1, 1},      {"long 0", false, 0, 0},        {"long 5", false, 5, 1},
        {"double 0.4", true, 0.4, 0}, {"double -2.0", true, -2.0, 1},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.name);
        EXPECT_EQ(w.useDouble ? reverse->SetValue(w.value)
                              : reverse->SetValue(static_cast<long>(w.value)),
                  OK);
        EXPECT_EQ(Long("ReverseX"), w.expected);
        EXPECT_EQ(Double("ReverseX"), static_cast<double>(w.expected));
        // Starts from the opposite of the expected value, so a read that writes nothing would fail
        // the check.
        bool b = !w.expected;
        EXPECT_EQ(reverse->GetValue(&b), OK);
        EXPECT_EQ(b, w.expected != 0);
    }
    // A boolean reports limits of 0 and 1 with a step of 1, in both long and double form.
    long min = -1, max = -1, inc = -1;
    double dmax = -1;
    EXPECT_EQ(reverse->GetMin(&min), OK);
    EXPECT_EQ(reverse->GetMax(&max), OK);
    EXPECT_EQ(reverse->GetInc(&inc), OK);
    EXPECT_EQ(reverse->GetMax(&dmax), OK);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 1);
    EXPECT_EQ(inc, 1);
    EXPECT_EQ(dmax, 1.0);
}

// Numbers are taken from the leading part of the text. "12abc" gives 12, "abc" and "" give 0, and
// "2.5e1" gives 2 as a long but 25.0 as a double.
TEST_F(Features, String) {
    Feature* user = F("DeviceUserID");
    const struct {
        const char* text;
        long asLong;
        double asDouble;
    } texts[] = {
        {"12abc", 12, 12.0}, {"abc", 0, 0.0}, {"-7", -7, -7.0}, {"2.5e1", 2, 25.0}, {"", 0, 0.0},
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t.text);
        EXPECT_EQ(user->SetValue(t.text), OK);
        EXPECT_EQ(Text("DeviceUserID"), t.text);
        EXPECT_EQ(Long("DeviceUserID"), t.asLong);
        EXPECT_EQ(Double("DeviceUserID"), t.asDouble);
    }
    EXPECT_EQ(user->SetValue(42L), OK);
    EXPECT_EQ(Text("DeviceUserID"), "42");
    EXPECT_EQ(user->SetValue(2.5), OK);
    EXPECT_EQ(Text("DeviceUserID"), "2.5");
    EXPECT_EQ(user->SetValue(1234567.0), OK); // six significant digits
    EXPECT_EQ(Text("DeviceUserID"), "1.23457e+06");
    // The text must fit the feature's register, so a longer one is refused.
    EXPECT_EQ(user->SetValue("a name longer than its register"), AccessError);

    long v = -1;
    double d = -1;
    // Min and max are denied for a string, and each out-value is set to zero.
    EXPECT_EQ(user->GetMin(&v), AccessDenied);
    EXPECT_EQ(user->GetMax(&d), AccessDenied);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(d, 0.0);
    EXPECT_EQ(Text("DeviceVendorName"), "Zemtec");
    EXPECT_EQ(F("DeviceVendorName")->SetValue("Other"), AccessError);
    EXPECT_EQ(F("DeviceVendorName")->GetAccessMode(), RO);

    // One buffer per feature, overwritten by the next text read.
    const char* first = nullptr;
    const char* second = nullptr;
    EXPECT_EQ(user->SetValue("one"), OK);
    EXPECT_EQ(user->GetValue(&first), OK);
    EXPECT_EQ(user->SetValue("two"), OK);
    EXPECT_EQ(user->GetValue(&second), OK);
    // Both reads return the same pointer, so the first text now reads "two". A caller that needs
    // an earlier text must copy it before the next read.
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "two");
}

// TestPattern's three entries map the values 0 to 2 onto names. 1.9 selects value 1, while 7 and
// the unknown name "Snow" are refused.
TEST_F(Features, EnumerationAndEntries) {
    Feature* pattern = F("TestPattern");
    ASSERT_EQ(pattern->GetNumEnumEntries(), 3);
    EXPECT_EQ(pattern->SetValue(2L), OK);
    EXPECT_EQ(Long("TestPattern"), 2);
    EXPECT_EQ(Text("TestPattern"), "GreyVerticalRamp");
    EXPECT_EQ(pattern->SetValue("Off"), OK);
    EXPECT_EQ(Long("TestPattern"), 0);
    EXPECT_EQ(pattern->SetValue(1.9), OK);
    EXPECT_EQ(Double("TestPattern"), 1.0);
    EXPECT_EQ(pattern->SetValue(7L), AccessError);
    EXPECT_EQ(pattern->SetValue("Snow"), AccessError);
    double d = -1;
    EXPECT_EQ(pattern->GetMin(&d), AccessDenied);

    const char* names[] = {"Off", "GreyHorizontalRamp", "GreyVerticalRamp"};
    for (int i = 0; i < 3; ++i) {
        // Each entry is found by index, by exact name and by value, and all three lookups must
        // return the same pointer. A null out-value is accepted by an entry's read.
        EnumEntry* entry = pattern->GetEnumEntry(i);
        EXPECT_TRUE(entry->IsValid());
        EXPECT_EQ(entry->GetType(), NodeType::EnumEntry);
        EXPECT_STREQ(entry->GetName(), names[i]);
        EXPECT_EQ(entry->GetIndex(), i);
        EXPECT_TRUE(entry->IsVisible());
        EXPECT_NE(entry->GetAccessMode(), NI);
        long v = -1;
        EXPECT_EQ(entry->GetValue(&v), OK);
        EXPECT_EQ(v, i);
        EXPECT_EQ(entry->GetValue(nullptr), OK);
        EXPECT_EQ(pattern->GetEnumEntry(names[i]), entry);
        EXPECT_EQ(pattern->GetEnumEntryByValue(i), entry);
    }
    // Lookups that find nothing give the entry placeholder.
    EnumEntry* missing[] = {
        pattern->GetEnumEntry(3),        pattern->GetEnumEntry(-1),
        pattern->GetEnumEntry(""),       pattern->GetEnumEntry(nullptr),
        pattern->GetEnumEntry("off"),    pattern->GetEnumEntryByValue(9),
        F("Width")->GetEnumEntry("Off"),
    };
    // The misses are out-of-range indices, empty and null names, a name differing only in case, an
    // unknown value, and a lookup on a feature that is not an enumeration. Each gives a
    // placeholder with index -1 and NI access, whose denied read zeroes its out-value.
    for (EnumEntry* entry : missing) {
        EXPECT_FALSE(entry->IsValid());
        EXPECT_EQ(entry->GetType(), NodeType::EnumEntry);
        EXPECT_STREQ(entry->GetName(), "");
        EXPECT_EQ(entry->GetIndex(), -1);
        EXPECT_EQ(entry->GetAccessMode(), NI);
        long v = -1;
        EXPECT_EQ(entry->GetValue(&v), AccessDenied);
        EXPECT_EQ(v, 0);
    }
}

// A command executes and reports done with OK. Value reads, writes and increments on it are
// denied, and a denied read sets its out-value to 0.
TEST_F(Features, CommandAndAvailability) {
    Feature* trigger = F("TriggerSoftware");
    EXPECT_EQ(trigger->Execute(), OK);
    Result result = UnknownError;
    trigger->IsExecuteDone(&result);
    EXPECT_EQ(result, OK);
    trigger->IsExecuteDone(nullptr); // a null result is allowed
    long v = -1;
    EXPECT_EQ(trigger->GetValue(&v), AccessDenied);
    EXPECT_EQ(v, 0);
    double d = -1;
    EXPECT_EQ(trigger->GetValue(&d), AccessDenied);
    EXPECT_EQ(trigger->SetValue(1L), AccessDenied);
    EXPECT_EQ(trigger->SetValue(1.0), AccessDenied);
    EXPECT_EQ(trigger->GetInc(&v), AccessDenied);

    // A feature that is available only in one acquisition mode.
    Feature* count = F("AcquisitionFrameCount");
    ASSERT_EQ(F("AcquisitionMode")->SetValue("Continuous"), OK);
    // In Continuous mode AcquisitionFrameCount is NA and hidden, so a write fails. In MultiFrame
    // it becomes RW and visible, and 2.9 is stored as 2.
    EXPECT_EQ(count->GetAccessMode(), NA);
    EXPECT_FALSE(count->IsVisible());
    EXPECT_EQ(count->SetValue(3L), AccessError);
    ASSERT_EQ(F("AcquisitionMode")->SetValue("MultiFrame"), OK);
    EXPECT_EQ(count->GetAccessMode(), RW);
    EXPECT_TRUE(count->IsVisible());
    EXPECT_EQ(count->SetValue(2.9), OK);
    EXPECT_EQ(Long("AcquisitionFrameCount"), 2);
}

TEST_F(Features, NullOutParameters) {
    // For every feature kind tested, each typed read, text write and limit query given a null
    // pointer returns InvalidArgs.
    for (const char* name : {"Width", "Gain", "ReverseX", "DeviceUserID", "TestPattern"}) {
        SCOPED_TRACE(name);
        Feature* f = F(name);
        EXPECT_EQ(f->GetValue(static_cast<const char**>(nullptr)), InvalidArgs);
        EXPECT_EQ(f->GetValue(static_cast<long*>(nullptr)), InvalidArgs);
        EXPECT_EQ(f->GetValue(static_cast<double*>(nullptr)), InvalidArgs);
        EXPECT_EQ(f->GetValue(static_cast<int*>(nullptr)), InvalidArgs);
        EXPECT_EQ(f->GetValue(static_cast<bool*>(nullptr)), InvalidArgs);
        EXPECT_EQ(f->SetValue(static_cast<const char*>(nullptr)), InvalidArgs);
        EXPECT_EQ(f->GetMin(static_cast<long*>(nullptr)), InvalidArgs);
        EXPECT_EQ(f->GetMax(static_cast<double*>(nullptr)), InvalidArgs);
        EXPECT_EQ(f->GetInc(static_cast<long*>(nullptr)), InvalidArgs);
    }
}

TEST_F(Features, Placeholder) {
    // Index -1 and one past the last index both give the feature placeholder, which has empty
    // names, index -1, NI access and is hidden. Its reads are denied and zero numeric out-values,
    // but a text pointer is left as it was.
    for (Feature* f : {device->GetFeature(-1), device->GetFeature(device->GetNumFeatures())}) {
        EXPECT_FALSE(f->IsValid());
        EXPECT_EQ(f->GetType(), NodeType::Unknown);
        EXPECT_STREQ(f->GetName(), "");
        EXPECT_STREQ(f->GetDisplayName(), "");
        EXPECT_EQ(f->GetIndex(), -1);
        EXPECT_EQ(f->GetAccessMode(), NI);
        EXPECT_FALSE(f->IsVisible());
        long v = -1;
        double d = -1;
        const char* text = "untouched";
        EXPECT_EQ(f->GetValue(&v), AccessDenied);
        EXPECT_EQ(v, 0);
        EXPECT_EQ(f->GetValue(&d), AccessDenied);
        EXPECT_EQ(d, 0.0);
        EXPECT_EQ(f->GetValue(&text), AccessDenied);
        EXPECT_STREQ(text, "untouched");
        EXPECT_EQ(f->SetValue(1L), AccessDenied);
        EXPECT_EQ(f->SetValue(1.0), AccessDenied);
        EXPECT_EQ(f->SetValue("1"), AccessDenied);
        EXPECT_EQ(f->GetMin(&v), AccessDenied);
        EXPECT_EQ(f->Execute(), AccessDenied);
        Result result = OK;
        EXPECT_TRUE(f->IsExecuteDone(&result));
        EXPECT_EQ(result, AccessDenied);
        EXPECT_EQ(f->GetNumEnumEntries(), 0);
        EXPECT_FALSE(f->GetEnumEntry("Off")->IsValid());
        EXPECT_FALSE(f->GetEnumEntryByValue(0)->IsValid());
    }
}

// A register that cannot be read makes the feature operation fail, not throw.
TEST_F(Features, PortFailuresBecomeAccessError) {
    // Both faults sit at 224, which the log shows as addr=e0, the register read for DeviceUserID
    // with size 10 in hex. Reading and writing the feature therefore both fail.
    ASSERT_EQ(sim.SetDeviceFaults(0, 0, R"({"readTimeoutAt": 224, "writeErrorAt": 224})"), 0);
    LogCapture log(Warning);
    Feature* user = F("DeviceUserID");
    const char* text = "untouched";
    EXPECT_EQ(user->GetValue(&text), AccessError);
    // On a failed text read the out-pointer is set to an empty string rather than left untouched,
    // unlike the placeholder's denied read.
    EXPECT_STREQ(text, "");
    long v = -1;
    EXPECT_EQ(user->GetValue(&v), AccessError);
    EXPECT_EQ(user->SetValue("x"), AccessError);
    EXPECT_TRUE(log.HasStart(Warning, "Device #0:0 Read fail addr=e0 size=10 -- timeout"))
        << log.Text();
    EXPECT_TRUE(log.HasStart(Warning, "Device #0:0 Write fail addr=e0 size="));
    // The port failure does not change the access mode the feature reports.
    EXPECT_EQ(user->GetAccessMode(), RW);
}

} // namespace
