// The limits of the description URL's size and of the description's length, on a small
// producer whose camera reports whatever URL the test chooses.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "InterfaceImpl.h"
#include "process.h"
#include "support.h"

using namespace ZemCam;
using namespace device_test;

namespace {

std::string UrlProducerPath() {
    return zemtest::BuildDir() + "/tests/device/url_producer.cti";
}

// "Local:<name>;<address>;<length>" with the name grown until the text is `size` bytes
// long with its terminator.
std::string UrlOfSize(size_t size, const std::string& tail = ";100000;10") {
    const std::string head = "Local:";
    return head + std::string(size - 1 - head.size() - tail.size(), 'x') + tail;
}

TEST(DescriptionLimits, URLSizeAndDescriptionLength) {
    const zemtest::ProducerLibrary producer(UrlProducerPath());
    ASSERT_TRUE(producer.Loaded()) << dlerror();
    auto setUrl = producer.Symbol<void (*)(const char*, size_t)>("FakeURL_Set");
    auto lastRead = producer.Symbol<uint64_t (*)()>("FakeURL_LastReadLength");
    ASSERT_TRUE(setUrl && lastRead);

    struct Case {
        const char* name;
        std::string url;
        uint64_t readLength; // 0: nothing read
        std::string line;    // at Error, after "Device #0:0"; empty: none of the limit lines
    };
    const Case cases[] = {
        {"URL of 4096 bytes", UrlOfSize(4096), 0x10, ""},
        {"URL of 4097 bytes", UrlOfSize(4097), 0, " GetPortURLInfo -- invalid URL size=4097"},
        {"largest description", "Local:a.xml;100000;8000000", 0x8000000, ""},
        {"description too long", "Local:a.xml;100000;8000001", 0, " XML size=134217729 too large"},
        {"no length", "Local:a.xml;10000", 0, " XML size is zero"},
        {"negative length", "Local:a.xml;10000;-1", 0, " XML size is zero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setUrl(c.url.c_str(), 0);
        Result result = UnknownError;
        Transport transport(UrlProducerPath().c_str(), &result);
        ASSERT_EQ(result, OK);
        ASSERT_EQ(transport.UpdateInterfaceList(1000, nullptr), OK);
        Interface iface(&transport, 0, &result);
        ASSERT_EQ(result, OK);
        ASSERT_EQ(iface.UpdateDeviceList(1000, nullptr), OK);

        LogCapture log(Info);
        Device device(&iface, 0, &result);
        // The producer serves no description bytes, so even an accepted URL ends in a
        // description that cannot be loaded.
        EXPECT_EQ(result, AccessError);
        EXPECT_FALSE(device.IsOpened());
        EXPECT_FALSE(iface.GetImpl()->IsChildOpened(0));
        EXPECT_EQ(lastRead(), c.readLength);
        if (c.line.empty()) {
            EXPECT_EQ(log.Count("invalid URL size"), 0);
            EXPECT_EQ(log.Count(" XML size"), 0);
            EXPECT_TRUE(log.Has(Info, "Device #0:0 URL Info=" + c.url));
        } else {
            EXPECT_TRUE(log.Has(Error, "Device #0:0" + c.line)) << log.Text();
        }
    }
}

} // namespace
