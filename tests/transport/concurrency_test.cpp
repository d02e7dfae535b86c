// Parents and children closed, updated and deleted at the same time from two threads: no
// deadlock (the test finishes), no use of freed memory (AddressSanitizer), no data race
// (ThreadSanitizer), and everything closed in the end.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "InterfaceImpl.h"
#include "TransportImpl.h"
#include "ZemCam/Interface.h"
#include "ZemCam/Transport.h"
#include "lock.h"
#include "support.h"

using namespace ZemCam;
using namespace transport_test;

namespace {

// Each race is repeated this many times so the two threads meet in different orders; more rounds
// widen the coverage but lengthen the sanitizer runs.
constexpr int kRounds = 40;

// Runs `a` and `b` on two threads released at the same moment.
template <typename A, typename B>
void together(A a, B b) {
    // Counts the threads that have started. Neither thread calls its function until both have
    // added to it, so the two calls begin as close together as the scheduler allows, instead of
    // one finishing before the other thread exists.
    std::atomic<int> ready{0};
    // Wraps a function in a thread body that spins, yielding, on the shared counter. `ready` is
    // captured by reference; it stays valid because both threads are joined before `together`
    // returns.
    auto run = [&ready](auto fn) {
        return [&ready, fn]() mutable {
            ready.fetch_add(1);
            while (ready.load() < 2) {
                std::this_thread::yield();
            }
            fn();
        };
    };
    std::thread first(run(a));
    std::thread second(run(b));
    first.join();
    second.join();
}

// The helpers use EXPECT rather than ASSERT because gtest's ASSERT cannot return from a function
// that returns a value. A failed open still hands back the object, so the test goes on and reports
// its later failures.
class TransportConcurrency : public SimTransportTest {
protected:
    std::unique_ptr<Transport> OpenTransport() {
        Result result = UnknownError;
        auto transport = std::make_unique<Transport>(SimPath().c_str(), &result);
        EXPECT_EQ(result, OK);
        // Interfaces open by index into this list. An interface opened on a transport whose list
        // was never read is refused with an invalid index.
        EXPECT_EQ(transport->UpdateInterfaceList(5000, nullptr), OK);
        return transport;
    }
    static std::unique_ptr<Interface> OpenInterface(Transport* transport, int index) {
        Result result = UnknownError;
        auto iface = std::make_unique<Interface>(transport, index, &result);
        EXPECT_EQ(result, OK);
        EXPECT_EQ(iface->UpdateDeviceList(5000, nullptr), OK);
        return iface;
    }
};

// Closes the parent and one child at once. `b` is never closed directly, yet it must end closed,
// and both registry slots must be free, whichever close wins.
TEST_F(TransportConcurrency, TransportAndInterfaceCloseTogether) {
    for (int round = 0; round < kRounds; ++round) {
        auto transport = OpenTransport();
        auto a = OpenInterface(transport.get(), 0);
        auto b = OpenInterface(transport.get(), 1);
        together([&] { transport->Close(); }, [&] { a->Close(); });
        EXPECT_FALSE(a->IsOpened());
        EXPECT_FALSE(b->IsOpened());
        EXPECT_FALSE(transport->IsOpened());
        EXPECT_FALSE(transport->GetImpl()->IsChildOpened(0));
        EXPECT_FALSE(transport->GetImpl()->IsChildOpened(1));
    }
}

// The interface must finish its close without touching the transport being freed on the other
// thread; AddressSanitizer would report such a use.
TEST_F(TransportConcurrency, TransportDeletedWhileInterfaceCloses) {
    for (int round = 0; round < kRounds; ++round) {
        auto transport = OpenTransport();
        auto a = OpenInterface(transport.get(), 0);
        together([&] { transport.reset(); }, [&] { a->Close(); });
        EXPECT_FALSE(a->IsOpened());
    }
}

// The reverse race: the interface's destructor runs while the transport's close walks its
// children. `b` shows that the walk still reaches the remaining child.
TEST_F(TransportConcurrency, InterfaceDeletedWhileTransportCloses) {
    for (int round = 0; round < kRounds; ++round) {
        auto transport = OpenTransport();
        auto a = OpenInterface(transport.get(), 0);
        auto b = OpenInterface(transport.get(), 1);
        together([&] { transport->Close(); }, [&] { a.reset(); });
        EXPECT_FALSE(b->IsOpened());
    }
}

// With listChanged set, the interface-list update takes its changed-list path while `a` closes.
// The update must still return OK, and slot 0 must end free.
TEST_F(TransportConcurrency, ListChangeWhileInterfaceCloses) {
    for (int round = 0; round < kRounds; ++round) {
        auto transport = OpenTransport();
        auto a = OpenInterface(transport.get(), 0);
        ASSERT_EQ(sim.SetSystemFaults(R"({"listChanged": true})"), 0);
        Result updated = UnknownError;
        together([&] { updated = transport->UpdateInterfaceList(5000, nullptr); },
                 [&] { a->Close(); });
        EXPECT_EQ(updated, OK);
        EXPECT_FALSE(a->IsOpened());
        EXPECT_FALSE(transport->GetImpl()->IsChildOpened(0));
    }
}

// Two opens of index 1 race each other. Exactly one must get OK and the other StillOpened,
// whichever thread wins, and only one of them may report itself open.
TEST_F(TransportConcurrency, OneOfTwoOpensOfAnIndexWins) {
    for (int round = 0; round < kRounds; ++round) {
        auto transport = OpenTransport();
        std::unique_ptr<Interface> a;
        std::unique_ptr<Interface> b;
        Result ra = UnknownError;
        Result rb = UnknownError;
        together([&] { a = std::make_unique<Interface>(transport.get(), 1, &ra); },
                 [&] { b = std::make_unique<Interface>(transport.get(), 1, &rb); });
        EXPECT_TRUE((ra == OK && rb == StillOpened) || (ra == StillOpened && rb == OK))
            << ToString(ra) << " " << ToString(rb);
        EXPECT_NE(a->IsOpened(), b->IsOpened());
    }
}

// Stands in for a device: it closes as a device does (its own lock, then unregisters
// from the interface's registry) and waits out its interface's release before it goes.
class FakeDevice {
public:
    // Checks the slot and registers under the interface's mutex, so the check and the Set are one
    // step. If the slot is already taken, `m_open` stays false and Close does nothing.
    FakeDevice(InterfaceImpl* parent, int index)
        : m_registry(parent->GetChildRegistry()), m_index(index) {
        ZEM_LOCK(parent->GetMutex());
        if (parent->IsChildOpened(index)) {
            return;
        }
        m_open = true;
        // The interface only ever calls the close function, which turns the pointer
        // back into what it was.
        m_registry->Set(index, reinterpret_cast<Device*>(this),
                        [](Device* d) { reinterpret_cast<FakeDevice*>(d)->Close(); });
    }
    // Close runs first, clearing the slot under the device's own lock. The wait then keeps this
    // object alive while the registry may still be running a close function that points at it.
    ~FakeDevice() {
        Close();
        m_registry->WaitForCloseAll();
    }
    // The flag is checked and cleared under `m_mutex`. A second call, such as one from the
    // registry after the device already closed itself, therefore does nothing.
    void Close() {
        ZEM_LOCK(m_mutex);
        if (m_open) {
            m_open = false;
            m_registry->Set(m_index, nullptr, nullptr);
        }
    }
    bool IsOpened() {
        ZEM_LOCK(m_mutex);
        return m_open;
    }

private:
    // Shared ownership keeps the registry alive, so the device can still unregister after its
    // interface has closed or been destroyed.
    std::shared_ptr<Lib::ChildRegistry<Device>> m_registry;
    const int m_index;
    bool m_open = false;
    Lib::DebugMutex m_mutex;
};

// One transport serves all rounds. Each round opens interface 0 and two fake devices, then rotates
// through three races: interface close against device close, against device destruction, and a
// changed-list device update against device destruction followed by a close. `d1` is never closed
// by the test, yet it must end closed with both slots free.
TEST_F(TransportConcurrency, InterfaceAndDeviceCloseTogether) {
    auto transport = OpenTransport();
    for (int round = 0; round < kRounds; ++round) {
        auto iface = OpenInterface(transport.get(), 0);
        InterfaceImpl* impl = iface->GetImpl();
        auto d0 = std::make_unique<FakeDevice>(impl, 0);
        auto d1 = std::make_unique<FakeDevice>(impl, 1);
        // `d0` must really hold slot 0, or the race below would test nothing.
        ASSERT_TRUE(impl->IsChildOpened(0));
        switch (round % 3) {
        case 0:
            together([&] { iface->Close(); }, [&] { d0->Close(); });
            break;
        case 1:
            together([&] { iface->Close(); }, [&] { d0.reset(); });
            break;
        case 2:
            ASSERT_EQ(sim.SetInterfaceFaults(0, R"({"listChanged": true})"), 0);
            together([&] { iface->UpdateDeviceList(5000, nullptr); }, [&] { d0.reset(); });
            iface->Close();
            break;
        }
        EXPECT_FALSE(d1->IsOpened());
        EXPECT_FALSE(impl->IsChildOpened(0));
        EXPECT_FALSE(impl->IsChildOpened(1));
    }
}

} // namespace
