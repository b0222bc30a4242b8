#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "plugin_host.h"
#include "shared_channel.h"

namespace {

HANDLE Copy(HANDLE handle) {
    HANDLE copy = nullptr;
    DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS);
    return copy;
}

// Both sides in this process: the program's side hands data areas to
// "the host" (this process again) as it would to another.
struct Pair {
    hostlink::SharedChannel program, host;
    bool Open() {
        return program.Create() &&
               host.Open(Copy(program.ControlMapping()), Copy(program.RequestEvent()), Copy(program.ReplyEvent())) &&
               program.Connect(GetCurrentProcess());
    }
};

TEST(SharedChannel, EachSideFollowsTheOthersNewAreaAndTrustsOnlyItsRealSize) {
    Pair pair;
    ASSERT_TRUE(pair.Open());
    ASSERT_TRUE(pair.host.Data());
    EXPECT_EQ(pair.host.Capacity(), hostlink::kInitialDataCapacity);

    // The program grows the area; the host sees the bytes in the new one.
    char* area = pair.program.Reserve(3 << 20);
    ASSERT_TRUE(area);
    area[(3 << 20) - 1] = 'z';
    char* seen = pair.host.Data();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen[(3 << 20) - 1], 'z');
    const uint32_t capacity = pair.host.Capacity();
    EXPECT_GE(capacity, 3u << 20);

    // And the host grows it for a large reply.
    char* reply = pair.host.Reserve(capacity + 1);
    ASSERT_TRUE(reply);
    reply[capacity] = 'y';
    seen = pair.program.Data();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen[capacity], 'y');
    const uint32_t grown = pair.program.Capacity();
    EXPECT_GT(grown, capacity);

    // Spans as a scribbling plug-in might leave them.
    struct Case {
        hostlink::Span span;
        bool held;
    };
    const Case cases[] = {
        {{0, grown, 1}, true},
        {{grown, 0, 1}, true},
        {{8, grown, 1}, false},
        {{grown + 1, 0, 1}, false},
        {{0xFFFFFFF0u, 0x20, 1}, false},  // wraps around
        {{0xFFFFFFF0u, 0x20, 0}, true},   // no block at all
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pair.program.Holds(c.span), c.held) << c.span.offset << "+" << c.span.size;
    }

    // A capacity written larger than the area does not widen what is read.
    ASSERT_TRUE(pair.host.Reserve(grown + 1));
    const uint32_t real = pair.host.Capacity();
    pair.host.Control()->dataCapacity = 0x7FFFFFFF;
    ASSERT_TRUE(pair.program.Data());
    EXPECT_EQ(pair.program.Capacity(), real);
    EXPECT_FALSE(pair.program.Holds({0, real + 1, 1}));
}

TEST(SharedChannel, AnAreaTheHostNamesWithoutAMappingBehindItIsNotOpened) {
    Pair pair;
    ASSERT_TRUE(pair.Open());
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    hostlink::ControlBlock* control = pair.host.Control();
    for (LONG named : {static_cast<LONG>(reinterpret_cast<uintptr_t>(event)), LONG{0}, LONG{0x7FFFFFF0}}) {
        control->dataHandle = named;
        InterlockedIncrement(&control->dataGeneration);
        EXPECT_EQ(pair.program.Data(), nullptr) << named;
    }
    CloseHandle(event);
}

TEST(SharedChannel, AReplyIsReadOnceWhateverTheHostChangesMeanwhile) {
    // As a plug-in thread in the host did: flip a block's size between 16
    // bytes and 1 MiB, its offset out of the area and back, while the
    // program takes reply after reply and copies the block out.
    Pair pair;
    ASSERT_TRUE(pair.Open());
    char* area = pair.host.Reserve(2 << 20);
    ASSERT_TRUE(area);
    std::memset(area, 'a', 2 << 20);
    ASSERT_TRUE(pair.program.Data());
    hostlink::Reply* live = &pair.host.Control()->reply;
    live->outcome = hostlink::Outcome::kReturned;
    live->blocks[0] = {0, 16, 1};

    std::atomic<bool> done{false};
    std::atomic<unsigned> flips{0};
    std::thread flipper([&] {
        const hostlink::Span spans[] = {{0, 16, 1}, {0, 1 << 20, 1}, {0x7FFF0000u, 16, 1}, {0, 0x7FFF0000u, 1}};
        for (unsigned i = 0; !done; ++i, flips.store(i, std::memory_order_relaxed)) {
            volatile uint32_t* field = &live->blocks[0].offset;
            field[0] = spans[i % 4].offset;
            field[1] = spans[(i / 3) % 4].size;
            field[2] = 1;
        }
    });
    struct Join {
        std::atomic<bool>& done;
        std::thread& thread;
        ~Join() {
            done = true;
            thread.join();
        }
    } join{done, flipper};
    // The flipper must really run beside the reader: on a busy machine it
    // may get no processor for a while, so the reader goes on (for a few
    // seconds at most) until it has met both kinds of reply.
    while (flips.load() < 1000) Sleep(0);
    int taken = 0, refused = 0;
    const DWORD start = GetTickCount();
    for (int i = 0; i < 20000 || ((taken == 0 || refused == 0) && GetTickCount() - start < 5000); ++i) {
        hostlink::Reply reply;
        const char* data = nullptr;
        if (!hostlink::TakeReply(pair.program, &reply, &data)) {
            ++refused;
            continue;
        }
        ++taken;
        HLOCAL block = core::CopyReplyBlock(data, reply.blocks[0]);
        ASSERT_TRUE(block);
        ASSERT_EQ(LocalSize(block), reply.blocks[0].size);
        ASSERT_TRUE(reply.blocks[0].size == 16 || reply.blocks[0].size == (1u << 20)) << reply.blocks[0].size;
        EXPECT_EQ(static_cast<const char*>(block)[reply.blocks[0].size - 1], 'a');
        LocalFree(block);
    }
    EXPECT_GT(taken, 0);
    EXPECT_GT(refused, 0);
}

}  // namespace
