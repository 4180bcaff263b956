// The send side's record ring.

#include "client/gameserver/transport/MessageQueue.h"

#include "tests/client/gameserver/transport/RecordingMessage.h"

#include <gtest/gtest.h>

namespace {

using Networking::MessageQueue;
using TransportTests::MessageFactory;
using TransportTests::RecordingMessage;

// The cast holds because each record in this queue comes from MessageFactory, which makes
// RecordingMessage objects.
int IdOf(const Networking::IMessageData& data) { return static_cast<const RecordingMessage&>(data).Id; }

// Growing while the ring has wrapped must keep the order.
TEST(MessageQueueTest, KeepsOrderAcrossWrapAndGrowthAndClearDropsWithoutComplete) {
    MessageFactory messages;
    MessageQueue queue;
    int nextOut = 0;
    // Each round pushes 11 and pops 7, so 4 more stay behind: after three rounds 33 went in, 21
    // came out and 12 are left. The factory numbers records from 0 as it makes them, so nextOut is
    // the id due next.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 11; ++i) queue.Push(messages.Make({1}));
        for (int i = 0; i < 7; ++i) {
            ASSERT_FALSE(queue.Empty());
            EXPECT_EQ(IdOf(queue.Front()), nextOut);
            EXPECT_EQ(IdOf(*queue.Pop()), nextOut++);
        }
    }
    EXPECT_EQ(queue.Count(), 12u);
    while (!queue.Empty()) EXPECT_EQ(IdOf(*queue.Pop()), nextOut++);
    EXPECT_EQ(nextOut, 33);

    queue.Push(messages.Make({1}));
    queue.Push(messages.Make({2}));
    // The pops above may already have raised this count, so only the difference is checked.
    const int droppedBefore = messages.DroppedCount();
    queue.Clear();
    EXPECT_TRUE(queue.Empty());
    EXPECT_EQ(messages.DroppedCount(), droppedBefore + 2);
    EXPECT_TRUE(messages.Completed().empty());
}

} // namespace
