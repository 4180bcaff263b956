/*
 * Checks an object pool that hands out unique_ptrs, takes them back through Free and keeps a
 * bounded number idle. The tests count calls of the generator and the reset callback to tell reuse
 * from creation and storing from dropping. Ownership passes to the caller in Get and back to the
 * pool in Free. The last test has several threads do this at once and looks for an object held by
 * two of them.
 */
#include "foundation/pool/ObjectPool.h"

#include "kiln/base/Exceptions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <memory>
#include <ostream>
#include <set>
#include <thread>
#include <vector>

namespace {

struct Item {
    int value = 0;
    int resets = 0;
    // Set while a thread holds the object. The atomic member makes Item neither copyable nor
    // movable, so items travel by pointer.
    std::atomic<bool> inUse{false};
};

using ItemPool = Pool::ObjectPool<Item>;

struct CapacityCase {
    int32_t requested;
    int32_t kept;
    // Lets the test framework print a failing case by its requested capacity.
    friend std::ostream& operator<<(std::ostream& out, const CapacityCase& c) {
        return out << "capacity " << c.requested;
    }
};

class ObjectPoolCapacityTest : public ::testing::TestWithParam<CapacityCase> {};

// Capacities are clamped to 10 to 300: 5, 0 and -7 become 10, and 1000 becomes 300. Freeing 25
// items more than that shows the surplus is not kept.
TEST_P(ObjectPoolCapacityTest, KeepsAtMostTheClampedCapacity) {
    ItemPool pool(GetParam().requested);
    EXPECT_EQ(pool.Capacity(), GetParam().kept);
    for (int i = 0; i < GetParam().kept + 25; ++i) pool.Free(std::make_unique<Item>());
    EXPECT_EQ(pool.IdleCount(), static_cast<size_t>(GetParam().kept));
}

INSTANTIATE_TEST_SUITE_P(Clamps, ObjectPoolCapacityTest,
                         ::testing::Values(CapacityCase{5, 10}, CapacityCase{1000, 300}, CapacityCase{10, 10},
                                           CapacityCase{300, 300}, CapacityCase{100, 100}, CapacityCase{0, 10},
                                           CapacityCase{-7, 10}));

TEST(ObjectPoolTest, GetReusesFreedObjectsAndMakesNewOnesWhenEmpty) {
    int made = 0;
    ItemPool pool(
        10, [&] { ++made; return std::make_unique<Item>(); }, [](Item& item) { item.value = 0; ++item.resets; });
    std::unique_ptr<Item> first = pool.Get();
    ASSERT_TRUE(first);
    EXPECT_EQ(made, 1);
    first->value = 42;
    // The address is remembered because first is empty once it has been moved into the pool.
    Item* raw = first.get();
    pool.Free(std::move(first));

    std::unique_ptr<Item> again = pool.Get();
    EXPECT_EQ(again.get(), raw);
    EXPECT_EQ(again->value, 0);
    EXPECT_EQ(again->resets, 1);
    EXPECT_EQ(made, 1);

    // The only object is still held by again, so the pool is empty and has to make a second one.
    std::unique_ptr<Item> second = pool.Get();
    EXPECT_NE(second.get(), raw);
    EXPECT_EQ(made, 2);
}

TEST(ObjectPoolTest, FreeIntoAFullPoolDropsWithoutReset) {
    int resets = 0;
    ItemPool pool(10, nullptr, [&](Item&) { ++resets; });
    for (int i = 0; i < 10; ++i) pool.Free(std::make_unique<Item>());
    EXPECT_EQ(resets, 10);
    // The eleventh item finds the pool full and is dropped without a reset, so the count stays at
    // 10.
    pool.Free(std::make_unique<Item>());
    EXPECT_EQ(resets, 10);
    EXPECT_EQ(pool.IdleCount(), 10u);
}

TEST(ObjectPoolTest, NullItemIsIgnored) {
    int resets = 0;
    ItemPool pool(10, nullptr, [&](Item&) { ++resets; });
    pool.Free(nullptr);
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(pool.IdleCount(), 0u);
}

TEST(ObjectPoolTest, EmptyCallbacksFallBackToTheDefaults) {
    // Default-constructed callbacks must count as not given; Get still makes an object and Free
    // still stores it.
    ItemPool pool(10, ItemPool::Generator(), ItemPool::Resetter());
    std::unique_ptr<Item> item = pool.Get();
    ASSERT_TRUE(item);
    item->value = 7;
    pool.Free(std::move(item));
    // The default reset leaves the object as it was.
    EXPECT_EQ(pool.Get()->value, 7);
}

TEST(ObjectPoolTest, ThrowingResetDropsTheItemAndFreesItsSlot) {
    bool fail = true;
    ItemPool pool(10, nullptr, [&](Item&) {
        if (fail) throw System::InvalidOperationException("reset failed");
    });
    // The exception reaches the caller, and the item is not kept.
    EXPECT_THROW(pool.Free(std::make_unique<Item>()), System::InvalidOperationException);
    EXPECT_EQ(pool.IdleCount(), 0u);
    fail = false;
    // If the failed item had kept its slot, just 9 of these 12 would fit instead of 10.
    for (int i = 0; i < 12; ++i) pool.Free(std::make_unique<Item>());
    EXPECT_EQ(pool.IdleCount(), 10u);
}

TEST(ObjectPoolTest, GeneratorThatYieldsNothingGivesNothing) {
    ItemPool pool(10, [] { return std::unique_ptr<Item>(); });
    // Get passes the generator's null on, so a caller with such a generator has to check the
    // result.
    EXPECT_EQ(pool.Get(), nullptr);
}

// Threads take and return objects at once: no object is ever out twice, the
// bound holds, and the pool makes few objects.
TEST(ObjectPoolThreaded, ConcurrentGetAndFreeNeverShareAnObject) {
    constexpr int kThreads = 6;
    constexpr int kRounds = 2000;
    // Six threads holding three items each can have 18 out at once, more than the capacity of 10,
    // so the pool can both run empty and overflow.
    constexpr int kHeld = 3;
    std::atomic<int> made{0};
    std::atomic<int> shared{0};
    ItemPool pool(
        10, [&] { made.fetch_add(1); return std::make_unique<Item>(); },
        [](Item& item) { ++item.resets; });
    // Holds the threads back until all six are ready, so that their rounds overlap.
    std::barrier start(kThreads);

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            start.arrive_and_wait();
            std::vector<std::unique_ptr<Item>> held;
            for (int round = 0; round < kRounds; ++round) {
                for (int k = 0; k < kHeld; ++k) {
                    std::unique_ptr<Item> item = pool.Get();
                    // exchange returns the earlier value; true means another thread holds the same
                    // object.
                    if (item->inUse.exchange(true)) shared.fetch_add(1);
                    // A plain, unsynchronised write, correct only while this thread is the sole
                    // holder.
                    ++item->value;
                    held.push_back(std::move(item));
                }
                for (auto& item : held) {
                    // The flag is cleared before Free, because afterwards another thread may take
                    // the object at once.
                    item->inUse.store(false);
                    pool.Free(std::move(item));
                }
                held.clear();
            }
        });
    }
    // The threads use the pool and the counters by reference, so they must end before the results
    // are read and the locals go away.
    for (auto& thread : threads) thread.join();

    EXPECT_EQ(shared.load(), 0);
    EXPECT_LE(pool.IdleCount(), 10u);
    // Every thread holds at most kHeld at a time.
    EXPECT_GE(made.load(), kHeld);
    // There are 6 * 2000 * 3 = 36000 calls of Get; fewer objects than that proves that some were
    // reused.
    EXPECT_LT(made.load(), kThreads * kRounds * kHeld);
}

} // namespace
