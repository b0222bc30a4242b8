// The shared memory between the program and its plug-in host: the control
// block, two events and a data area that grows by being replaced. One side
// creates the objects under a base name, the other opens them by name.
//
// A round trip through events alone costs about 100 µs under Wine; a side
// that expects an answer soon first spins on the other side's counter for a
// while (about 50 µs), and sleeps on the event only after that, telling the
// other side that it sleeps. Round trips then cost about a microsecond.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "host_protocol.h"
#include "unique_handle.h"

namespace hostlink {

using UniqueKernelHandle = base::UniqueHandle<base::KernelHandleTraits>;

class SharedChannel {
public:
    SharedChannel() = default;
    ~SharedChannel();
    SharedChannel(const SharedChannel&) = delete;
    SharedChannel& operator=(const SharedChannel&) = delete;

    // The program's side: makes every object under baseName.
    bool Create(const std::string& baseName);
    // The host's side: opens what Create made.
    bool Open(const std::string& baseName);

    ControlBlock* Control() const { return control_; }
    HANDLE RequestEvent() const { return requestEvent_.get(); }
    HANDLE ReplyEvent() const { return replyEvent_.get(); }

    // The data area, holding at least size bytes: the writer of a message
    // calls this before it writes (a larger area replaces the old one and
    // its contents); null when no area of that size can be made.
    char* Reserve(uint32_t size);
    // The data area as the writer left it, for the reader of a message;
    // null when it cannot be opened.
    char* Data();
    // How many bytes the current data area really has (the view's size,
    // not what the other side wrote down).
    uint32_t Capacity() const { return dataCapacity_; }
    // Whether a span the other side wrote lies inside the data area.
    bool Holds(const Span& span) const {
        return !span.present || (span.offset <= dataCapacity_ && span.size <= dataCapacity_ - span.offset);
    }

    // Counts one message on seq and wakes the other side if it sleeps.
    static void Send(volatile LONG* seq, volatile LONG* otherSleeping, HANDLE otherEvent);
    // Spins until *seq reaches expected, for up to microseconds; true when
    // it did.
    static bool SpinFor(const volatile LONG* seq, LONG expected, int microseconds);
    // The waiter's half of the sleep protocol: announce, then look once
    // more; true when the message came meanwhile (and nothing is announced).
    static bool AnnounceSleep(volatile LONG* sleeping, const volatile LONG* seq, LONG expected);
    static void EndSleep(volatile LONG* sleeping) { InterlockedExchange(sleeping, 0); }

    static bool Reached(const volatile LONG* seq, LONG expected) { return *seq - expected >= 0; }

private:
    bool MapData(LONG generation, bool create, uint32_t capacity);
    std::string DataName(LONG generation) const;

    std::string baseName_;
    UniqueKernelHandle controlMapping_;
    ControlBlock* control_ = nullptr;
    UniqueKernelHandle requestEvent_, replyEvent_;
    UniqueKernelHandle dataMapping_;
    char* data_ = nullptr;
    LONG dataGeneration_ = -1;
    uint32_t dataCapacity_ = 0;
};

// Appends runs of bytes to a data area, each at an 8-byte boundary.
class SpanWriter {
public:
    explicit SpanWriter(char* base) : base_(base) {}
    Span Put(const void* bytes, uint32_t size);
    // Room for size bytes, not filled.
    Span Skip(uint32_t size, char** where);
    static uint32_t Room(uint32_t size) { return (size + 7) & ~7u; }

private:
    char* base_;
    uint32_t used_ = 0;
};

}  // namespace hostlink
