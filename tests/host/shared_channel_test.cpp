#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "shared_channel.h"

namespace {

std::string UniqueBase() { return "Local\\TarnwickChannelTest." + std::to_string(GetCurrentProcessId()); }

TEST(SharedChannel, TheReaderFollowsAGrownAreaAndTrustsOnlyItsRealSize) {
    hostlink::SharedChannel writer, reader;
    ASSERT_TRUE(writer.Create(UniqueBase()));
    ASSERT_TRUE(reader.Open(UniqueBase()));
    EXPECT_EQ(reader.Capacity(), hostlink::kInitialDataCapacity);

    // The writer grows the area; the reader sees the bytes in the new one.
    char* area = writer.Reserve(3 << 20);
    ASSERT_TRUE(area);
    area[(3 << 20) - 1] = 'z';
    char* seen = reader.Data();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen[(3 << 20) - 1], 'z');
    const uint32_t capacity = reader.Capacity();
    EXPECT_GE(capacity, 3u << 20);

    // Spans as a scribbling plug-in might leave them.
    struct Case {
        hostlink::Span span;
        bool held;
    };
    const Case cases[] = {
        {{0, capacity, 1}, true},
        {{capacity, 0, 1}, true},
        {{8, capacity, 1}, false},
        {{capacity + 1, 0, 1}, false},
        {{0xFFFFFFF0u, 0x20, 1}, false},  // wraps around
        {{0xFFFFFFF0u, 0x20, 0}, true},   // no block at all
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reader.Holds(c.span), c.held) << c.span.offset << "+" << c.span.size;
    }

    // A capacity written larger than the area does not widen what is read.
    ASSERT_TRUE(writer.Reserve(capacity + 1));
    const uint32_t grown = writer.Capacity();
    writer.Control()->dataCapacity = 0x7FFFFFFF;
    ASSERT_TRUE(reader.Data());
    EXPECT_EQ(reader.Capacity(), grown);
    EXPECT_FALSE(reader.Holds({0, grown + 1, 1}));
}

}  // namespace
