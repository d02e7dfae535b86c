/*
 * Tests for Lib::DebugMutex, which records the file and line of its outermost lock, counts nested
 * locks by the same thread, and logs a "Lock timeout" warning while a thread waits. ZEM_LOCK is
 * checked to release the lock when an exception leaves its scope. The wait warnings are checked by
 * holding the lock in a second thread for 3.5 s and reading the log file afterwards.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "ZemCam/Lib.h"
#include "lock.h"
#include "tempdir.h"

using namespace ZemCam;

namespace {

TEST(DebugMutex, NestedLocksKeepTheOutermostOwner) {
    Lib::DebugMutex mutex;
    // A mutex that nobody holds reports "(unlocked)" as its owner file and 0 as its line.
    EXPECT_STREQ(mutex.OwnerFile(), "(unlocked)");
    mutex.lock("outer.cpp", 10);
    mutex.lock("middle.cpp", 20);
    mutex.lock("inner.cpp", 30);
    EXPECT_STREQ(mutex.OwnerFile(), "outer.cpp");
    EXPECT_EQ(mutex.OwnerLine(), 10);
    // The same thread locked three times without blocking, so the mutex is recursive and only the
    // first lock sets the owner.
    EXPECT_EQ(mutex.LockCount(), 3);
    mutex.unlock();
    mutex.unlock();
    // Two of the three locks are released, so the outer lock is still held and its owner is
    // unchanged.
    EXPECT_STREQ(mutex.OwnerFile(), "outer.cpp");
    mutex.unlock();
    EXPECT_STREQ(mutex.OwnerFile(), "(unlocked)");
    EXPECT_EQ(mutex.OwnerLine(), 0);
    EXPECT_EQ(mutex.LockCount(), 0);
}

TEST(DebugMutex, GuardReleasesWhenLeftByException) {
    Lib::DebugMutex mutex;
    try {
        ZEM_LOCK(mutex);
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(mutex.LockCount(), 0);
    // If the guard had kept the lock, this thread would block forever and join would never return.
    std::thread other([&mutex] {
        mutex.lock("other.cpp", 1);
        mutex.unlock();
    });
    other.join();
}

TEST(DebugMutex, WaitsAreReportedAfterOneAndThreeSeconds) {
    zemtest::TempDir dir;
    const std::string path = dir.File("lock.csv");
    ASSERT_EQ(StartLog(path.c_str(), false), OK);
    SetLogLevel(Warning);

    Lib::DebugMutex mutex;
    std::thread holder([&mutex] {
        mutex.lock("/src/holder.cpp", 42);
        std::this_thread::sleep_for(std::chrono::milliseconds(3500));
        mutex.unlock();
    });
    // Spin until the holder really has the lock, so the lock below is sure to wait.
    while (mutex.LockCount() == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // This waits about 3.5 s, which passes both the 1 s and the 3 s report points.
    mutex.lock("/src/waiter.cpp", 7);
    mutex.unlock();
    holder.join();

    SetLogLevel(None);
    StopLog();
    const std::string log = zemtest::ReadFile(path);
    // The report shows only the file names without their directories, and two spaces before
    // "owner".
    const std::string report = "\"Lock timeout at waiter.cpp(7)  owner=holder.cpp(42)\"";
    std::size_t first = log.find(report);
    ASSERT_NE(first, std::string::npos) << log;
    // Searching again from first + 1 finds a second, separate occurrence of the same report.
    std::size_t second = log.find(report, first + 1);
    ASSERT_NE(second, std::string::npos) << log;
    EXPECT_EQ(log.find(report, second + 1), std::string::npos) << log; // 1 s, then 1 + 2 s
}

} // namespace
