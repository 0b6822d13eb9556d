// The trace line handoff: order kept, a full ring dropping and counting
// instead of growing, and one producer and one consumer thread at once.
#include "app/TraceLineQueue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string line_for(std::size_t i) {
    char text[TraceLineQueue::LineSize];
    std::snprintf(text, sizeof text, "01,%02zx,00", i);
    return text;
}

std::vector<std::string> drain(TraceLineQueue& queue) {
    std::vector<std::string> lines;
    queue.Drain([&lines](const char* line) { lines.emplace_back(line); });
    return lines;
}

}  // namespace

TEST(TraceLineQueue, GivesTheLinesBackInOrderAndOnlyOnce) {
    TraceLineQueue queue;
    for (std::size_t i = 0; i < 5; ++i) ASSERT_TRUE(queue.Push(line_for(i).c_str()));
    EXPECT_EQ(drain(queue), (std::vector<std::string>{"01,00,00", "01,01,00", "01,02,00", "01,03,00", "01,04,00"}));
    EXPECT_TRUE(drain(queue).empty());
    EXPECT_EQ(queue.Dropped(), 0u);
}

// The longest trace line, a negative movement on both axes, fits whole; a
// longer text is cut rather than spilling into the next slot.
TEST(TraceLineQueue, KeepsTheLongestTraceLineAndCutsLongerText) {
    TraceLineQueue queue;
    ASSERT_TRUE(queue.Push("15,fffffb00,fffffb00"));
    const std::string tooLong(100, 'x');
    ASSERT_TRUE(queue.Push(tooLong.c_str()));
    ASSERT_TRUE(queue.Push("00,00,00"));
    EXPECT_EQ(drain(queue), (std::vector<std::string>{"15,fffffb00,fffffb00",
                                                      std::string(TraceLineQueue::LineSize - 1, 'x'), "00,00,00"}));
}

// A consumer that stalls costs lines, never memory: the oldest lines wait,
// the newest are dropped and counted, and room made by draining is used again.
TEST(TraceLineQueue, AFullRingDropsAndCounts) {
    TraceLineQueue queue;
    const std::size_t extra = 100;
    std::size_t accepted = 0;
    for (std::size_t i = 0; i < TraceLineQueue::Capacity + extra; ++i) accepted += queue.Push(line_for(i).c_str());
    EXPECT_EQ(accepted, TraceLineQueue::Capacity);
    EXPECT_EQ(queue.Dropped(), extra);

    const std::vector<std::string> lines = drain(queue);
    ASSERT_EQ(lines.size(), TraceLineQueue::Capacity);
    EXPECT_EQ(lines.front(), line_for(0));
    EXPECT_EQ(lines.back(), line_for(TraceLineQueue::Capacity - 1));

    ASSERT_TRUE(queue.Push("02,00,00"));
    EXPECT_EQ(drain(queue), std::vector<std::string>{"02,00,00"});
    EXPECT_EQ(queue.Dropped(), extra);
}

// The reader's thread pushes while the window's drains, across many laps of
// the ring: every line arrives once, in order, or is counted as dropped.
TEST(TraceLineQueue, OneProducerAndOneConsumerAtOnce) {
    TraceLineQueue queue;
    const std::size_t total = 8 * TraceLineQueue::Capacity;
    std::thread producer([&queue, total] {
        for (std::size_t i = 0; i < total; ++i) queue.Push(std::to_string(i).c_str());
    });

    std::size_t received = 0;
    long long last = -1;
    bool ordered = true;
    const auto take = [&](const char* line) {
        const long long value = std::stoll(line);
        ordered = ordered && value > last;
        last = value;
        ++received;
    };
    while (received + queue.Dropped() < total) {
        if (queue.Drain(take) == 0) std::this_thread::yield();
    }
    producer.join();
    queue.Drain(take);

    EXPECT_TRUE(ordered);
    EXPECT_EQ(received + queue.Dropped(), total);
}
