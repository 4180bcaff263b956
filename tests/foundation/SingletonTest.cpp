/*
 * Checks that a singleton is made at its first access, once for its type even when threads race
 * for it, and that a throwing constructor leaves nothing behind, so a later access tries again.
 * The probe classes count constructor runs in static atomics, which outlive the instances; the
 * fixture therefore drops the instances and zeroes the counters before a test. The threaded tests
 * line their threads up on a barrier so that the first accesses overlap.
 */
#include "foundation/Singleton.h"

#include "kiln/base/Exceptions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

namespace {

class Counted : public Singleton<Counted> {
public:
    static inline std::atomic<int> s_Made{0};
    Counted() { s_Made.fetch_add(1); }
    int value = 5;
};

// Fails while s_FailuresLeft is above 0.
class Flaky : public Singleton<Flaky> {
public:
    static inline std::atomic<int> s_FailuresLeft{0};
    static inline std::atomic<int> s_Attempts{0};
    Flaky() {
        s_Attempts.fetch_add(1);
        // fetch_sub returns the value before the subtraction: starting from 2, three constructor
        // runs see 2, 1 and 0, so two throw and the third succeeds.
        if (s_FailuresLeft.fetch_sub(1) > 0) throw System::InvalidOperationException("not ready yet");
    }
};

class Other : public Singleton<Other> {};

// Resets at both ends: the constructor clears what earlier code left, and the destructor keeps
// this test's instance from reaching the next one.
template <class T>
struct SingletonReset {
    SingletonReset() { Singleton<T>::ResetForTests(); }
    ~SingletonReset() { Singleton<T>::ResetForTests(); }
};

class SingletonTest : public ::testing::Test {
protected:
    // The reset members below are built before this body runs, so the old instances are gone by
    // the time the counters are zeroed.
    SingletonTest() {
        Counted::s_Made = 0;
        Flaky::s_FailuresLeft = 0;
        Flaky::s_Attempts = 0;
    }
    SingletonReset<Counted> counted;
    SingletonReset<Flaky> flaky;
    SingletonReset<Other> other;
};

TEST_F(SingletonTest, FirstAccessMakesTheOneInstance) {
    // Must stay ahead of the first Instance() call; it also shows that asking does not create.
    EXPECT_FALSE(Singleton<Counted>::HasInstance());
    Counted* first = Singleton<Counted>::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Counted::Instance(), first);
    EXPECT_EQ(first->value, 5);
    EXPECT_EQ(Counted::s_Made.load(), 1);
    // One instance per closed type.
    EXPECT_NE(static_cast<void*>(Singleton<Other>::Instance()), static_cast<void*>(first));
}

TEST_F(SingletonTest, ConstructorFailureReachesTheCallerAndTheNextAccessRetries) {
    Flaky::s_FailuresLeft = 2;
    EXPECT_THROW(Flaky::Instance(), System::InvalidOperationException);
    EXPECT_FALSE(Flaky::HasInstance());
    EXPECT_THROW(Flaky::Instance(), System::InvalidOperationException);
    Flaky* made = Flaky::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Flaky::Instance(), made);
    EXPECT_EQ(Flaky::s_Attempts.load(), 3);
}

class SingletonThreaded : public SingletonTest {};

TEST_F(SingletonThreaded, RacingFirstAccessesGetOneInstanceMadeOnce) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 50;
    for (int round = 0; round < kRounds; ++round) {
        // Resetting here can't pull an instance from under a running thread, because the previous
        // round joined all its threads.
        Singleton<Counted>::ResetForTests();
        Counted::s_Made = 0;
        // Each thread writes only its own slot and the slots are read after the joins, so the
        // vector needs no lock.
        std::vector<Counted*> seen(kThreads, nullptr);
        std::barrier start(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                start.arrive_and_wait();
                seen[t] = Counted::Instance();
            });
        for (auto& thread : threads) thread.join();
        ASSERT_EQ(Counted::s_Made.load(), 1) << "round " << round;
        for (Counted* instance : seen) ASSERT_EQ(instance, seen[0]);
    }
}

TEST_F(SingletonThreaded, FailedCreationReleasesTheLockForTheOthers) {
    constexpr int kThreads = 8;
    // Three throws and one success make four attempts, whichever threads meet the failures; one
    // thread may meet several. A lock still held after a throw would leave the joins below waiting
    // forever.
    Flaky::s_FailuresLeft = 3;
    std::atomic<int> failures{0};
    std::vector<Flaky*> seen(kThreads, nullptr);
    std::barrier start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            // Each thread retries until it gets the instance.
            while (seen[t] == nullptr) {
                try {
                    seen[t] = Flaky::Instance();
                } catch (const System::InvalidOperationException&) {
                    failures.fetch_add(1);
                }
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 3);
    EXPECT_EQ(Flaky::s_Attempts.load(), 4);
    for (Flaky* instance : seen) EXPECT_EQ(instance, seen[0]);
}

} // namespace
