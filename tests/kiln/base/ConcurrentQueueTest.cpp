/*
 * Checks the queue first on one thread for order, growth, move-only items and Clear, then with
 * several threads at once. The threaded tests share StartProducers, whose threads enqueue tagged
 * numbers; the tag lets a consumer check order per producer, since the order between producers is
 * not fixed. One test drains with a single consumer and expects consecutive numbers, the other
 * spreads the items over several consumers and merges their lists after the joins.
 */
#include "kiln/base/ConcurrentQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

using System::Threading::ConcurrentQueue;

TEST(ConcurrentQueue, FifoAcrossWrapAroundAndGrowth) {
    ConcurrentQueue<int> queue;
    int next = 0;
    int expected = 0;
    int value = -1;
    // Interleave so the head wraps the ring before and after it grows.
    for (int round = 0; round < 10; ++round) {
        // Round r, from 0, adds 7(r + 1) items and removes 5(r + 1), so the backlog grows by 2(r +
        // 1) and ends at 110, with 385 added and 275 removed.
        for (int i = 0; i < 7 * (round + 1); ++i) queue.Enqueue(next++);
        for (int i = 0; i < 5 * (round + 1); ++i) {
            ASSERT_TRUE(queue.TryDequeue(value));
            ASSERT_EQ(value, expected++);
        }
    }
    EXPECT_EQ(queue.Count(), static_cast<size_t>(next - expected));
    std::vector<int> rest;
    EXPECT_EQ(queue.TryDequeueAll(rest), static_cast<size_t>(next - expected));
    for (int v : rest) EXPECT_EQ(v, expected++);
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_FALSE(queue.TryDequeue(value));
}

TEST(ConcurrentQueue, MoveOnlyItemsAndClear) {
    ConcurrentQueue<std::unique_ptr<int>> queue;
    queue.Enqueue(std::make_unique<int>(1));
    queue.Enqueue(std::make_unique<int>(2));
    std::unique_ptr<int> out;
    ASSERT_TRUE(queue.TryDequeue(out));
    EXPECT_EQ(*out, 1);
    queue.Clear();
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_FALSE(queue.TryDequeue(out));
    queue.Enqueue(std::make_unique<int>(3));
    ASSERT_TRUE(queue.TryDequeue(out));
    EXPECT_EQ(*out, 3);
}

namespace {
constexpr int Producers = 4;
constexpr uint32_t PerProducer = 20000;

// Producer in the high 32 bits, sequence in the low: Item(2, 5) is 0x200000005. The cast comes
// first because shifting a 32-bit int by 32 is undefined.
uint64_t Item(int producer, uint32_t sequence) { return uint64_t(producer) << 32 | sequence; }

std::vector<std::thread> StartProducers(ConcurrentQueue<uint64_t>& queue) {
    std::vector<std::thread> producers;
    for (int p = 0; p < Producers; ++p) {
        // p is copied because the loop changes it; the queue is held by reference and must outlive
        // the threads, so callers join them.
        producers.emplace_back([&queue, p] {
            for (uint32_t i = 0; i < PerProducer; ++i) queue.Enqueue(Item(p, i));
        });
    }
    return producers;
}
} // namespace

TEST(ConcurrentQueueThreaded, ManyProducersOneConsumerKeepEachProducersOrder) {
    ConcurrentQueue<uint64_t> queue;
    auto producers = StartProducers(queue);
    std::vector<uint32_t> nextSequence(Producers, 0);
    std::vector<uint64_t> batch;
    size_t received = 0;
    uint64_t item = 0;
    while (received < Producers * PerProducer) {
        // Alternate single and batch dequeues, like a frame loop would.
        batch.clear();
        if (queue.TryDequeue(item)) batch.push_back(item);
        // Appends behind the item taken above, so the batch stays in queue order.
        queue.TryDequeueAll(batch);
        for (uint64_t v : batch) {
            int producer = static_cast<int>(v >> 32);
            ASSERT_LT(producer, Producers);
            ASSERT_EQ(static_cast<uint32_t>(v), nextSequence[producer]) << "producer " << producer;
            ++nextSequence[producer];
        }
        received += batch.size();
        if (batch.empty()) std::this_thread::yield();
    }
    for (auto& t : producers) t.join();
    EXPECT_TRUE(queue.IsEmpty());
    for (int p = 0; p < Producers; ++p) EXPECT_EQ(nextSequence[p], PerProducer);
}

TEST(ConcurrentQueueThreaded, ManyConsumersSeeEveryItemExactlyOnce) {
    constexpr int Consumers = 3;
    ConcurrentQueue<uint64_t> queue;
    std::atomic<size_t> taken{0};
    std::vector<std::vector<uint64_t>> seen(Consumers);
    std::vector<std::thread> consumers;
    for (int c = 0; c < Consumers; ++c) {
        consumers.emplace_back([&, c] {
            uint64_t item = 0;
            // Consumers stop on the shared total of 80000, not on an empty queue, which may just
            // mean that the producers are behind.
            while (taken.load() < Producers * PerProducer) {
                if (queue.TryDequeue(item)) {
                    seen[c].push_back(item);
                    ++taken;
                } else {
                    std::this_thread::yield();
                }
            }
        });
    }
    auto producers = StartProducers(queue);
    for (auto& t : producers) t.join();
    for (auto& t : consumers) t.join();

    std::vector<std::vector<bool>> got(Producers, std::vector<bool>(PerProducer, false));
    for (const auto& list : seen) {
        // Starts at -1 so that sequence 0 passes. Later numbers need only increase, since other
        // consumers may take the ones between.
        std::vector<int64_t> last(Producers, -1);
        for (uint64_t v : list) {
            int p = static_cast<int>(v >> 32);
            auto s = static_cast<uint32_t>(v);
            ASSERT_FALSE(got[p][s]) << "duplicate";
            got[p][s] = true;
            ASSERT_GT(int64_t(s), last[p]) << "one consumer saw a producer's items out of order";
            last[p] = s;
        }
    }
    for (const auto& list : got)
        for (bool b : list) ASSERT_TRUE(b);
}
