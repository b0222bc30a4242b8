// The shared memory between the program and its plug-in host: the control
// block, two events and a data area that grows by being replaced. The
// program makes every object without a name; the host inherits the control
// block and the events, and each new data area is duplicated from the side
// that made it into the other (the program, which holds the host's process,
// does both), so no other process can open, guess or squat on any of them.
//
// A round trip through events alone costs about 100 µs under Wine; a side
// that expects an answer soon first spins on the other side's counter for a
// while (about 50 µs), and sleeps on the event only after that, telling the
// other side that it sleeps. Round trips then cost about a microsecond.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>

#include "host_protocol.h"
#include "unique_handle.h"

namespace hostlink {

using UniqueKernelHandle = base::UniqueHandle<base::KernelHandleTraits>;

// What the host may do with the objects it is handed: map the memory, set
// and wait on the events, nothing else (no changing their security, no
// handing them on with more rights).
inline constexpr DWORD kHostMappingAccess = FILE_MAP_READ | FILE_MAP_WRITE;
inline constexpr DWORD kHostEventAccess = EVENT_MODIFY_STATE | SYNCHRONIZE;

class SharedChannel {
public:
    SharedChannel() = default;
    ~SharedChannel();
    SharedChannel(const SharedChannel&) = delete;
    SharedChannel& operator=(const SharedChannel&) = delete;

    // The program's side: makes the control block and the events.
    bool Create();
    // The program's side, once the host's process exists (suspended, say):
    // data areas go into it and come out of it from now on; makes the
    // first one.
    bool Connect(HANDLE host);
    // The host's side: takes over the handles it inherited.
    bool Open(HANDLE controlMapping, HANDLE requestEvent, HANDLE replyEvent);

    ControlBlock* Control() const { return control_; }
    HANDLE ControlMapping() const { return controlMapping_.get(); }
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
    // Maps the area of mapping (ours now) as the current one.
    bool Adopt(UniqueKernelHandle mapping, LONG generation, uint32_t capacity, bool created);

    UniqueKernelHandle controlMapping_;
    ControlBlock* control_ = nullptr;
    UniqueKernelHandle requestEvent_, replyEvent_;
    // The host's process, on the program's side; null on the host's.
    HANDLE host_ = nullptr;
    UniqueKernelHandle dataMapping_;
    char* data_ = nullptr;
    LONG dataGeneration_ = 0;
    uint32_t dataCapacity_ = 0;
};

// Copies bytes that the other side may be changing at the same time: each
// byte is read once, and the compiler may not read the source again in
// place of the copy.
inline void CopyOnce(void* to, const void* from, size_t size) {
    std::memcpy(to, from, size);
    asm volatile("" : : "r"(to) : "memory");
}

// The reply as the program uses it: copied out of the control block at
// once, with data pointing at the data area it refers to. False when the
// data area cannot be opened or a block lies outside it; reply is then not
// to be used.
bool TakeReply(SharedChannel& channel, Reply* reply, const char** data);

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
