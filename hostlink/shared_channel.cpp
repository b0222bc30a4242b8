#include "shared_channel.h"

#include <algorithm>
#include <cstring>

#include "object_security.h"
#include "performance_clock.h"

namespace hostlink {
namespace {

void Unmap(void* view) {
    if (view) UnmapViewOfFile(view);
}

LONGLONG Now() { return base::PerformanceTicks(); }

// On one processor the other side cannot run while we spin: a spin only
// delays it (a round trip took 650 µs instead of 1 µs), so we sleep at once.
bool SpinningHelps() {
    static const bool helps = [] {
        DWORD_PTR process = 0, system = 0;
        if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return true;
        return (process & (process - 1)) != 0;  // more than one bit
    }();
    return helps;
}

// Whole ticks, at least 1, so that a counter slower than 1 MHz still gives SpinFor a time limit. A
// 10 MHz counter gives 10, which makes 50 microseconds 500 ticks.
LONGLONG TicksPerMicrosecond() {
    static const LONGLONG ticks = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f.QuadPart / 1000000 ? f.QuadPart / 1000000 : 1;
    }();
    return ticks;
}

}  // namespace

SharedChannel::~SharedChannel() {
    Unmap(data_);
    Unmap(control_);
}

bool SharedChannel::Create() {
    controlMapping_.reset(CreateFileMappingA(INVALID_HANDLE_VALUE, SharedMappingAttributes(), PAGE_READWRITE, 0,
                                             kControlSize, nullptr));
    if (!controlMapping_) return false;
    control_ = static_cast<ControlBlock*>(MapViewOfFile(controlMapping_.get(), FILE_MAP_WRITE, 0, 0, 0));
    requestEvent_.reset(CreateEventA(SharedEventAttributes(), FALSE, FALSE, nullptr));
    replyEvent_.reset(CreateEventA(SharedEventAttributes(), FALSE, FALSE, nullptr));
    if (!control_ || !requestEvent_ || !replyEvent_) return false;
    std::memset(control_, 0, kControlSize);
    return true;
}

bool SharedChannel::Connect(HANDLE host) {
    host_ = host;
    return Reserve(kInitialDataCapacity) != nullptr;
}

bool SharedChannel::Open(HANDLE controlMapping, HANDLE requestEvent, HANDLE replyEvent) {
    controlMapping_.reset(controlMapping);
    requestEvent_.reset(requestEvent);
    replyEvent_.reset(replyEvent);
    control_ = static_cast<ControlBlock*>(MapViewOfFile(controlMapping_.get(), FILE_MAP_WRITE, 0, 0, 0));
    if (!control_) return false;
    // Only the control block's own size: a larger view would be the
    // program's to claim.
    MEMORY_BASIC_INFORMATION region = {};
    return VirtualQuery(control_, &region, sizeof region) && region.RegionSize >= kControlSize;
}

bool SharedChannel::Adopt(UniqueKernelHandle mapping, LONG generation, uint32_t capacity, bool created) {
    void* view = MapViewOfFile(mapping.get(), FILE_MAP_WRITE, 0, 0, 0);
    if (!view) return false;
    // The view's own size bounds what is read: the size in the control
    // block is only what the other side says.
    MEMORY_BASIC_INFORMATION region = {};
    if (!VirtualQuery(view, &region, sizeof region) || region.RegionSize < capacity) {
        if (created || region.RegionSize == 0) {
            UnmapViewOfFile(view);
            return false;
        }
        capacity = static_cast<uint32_t>(region.RegionSize);
    }
    Unmap(data_);
    // The old area goes with its last handle: the other side has let go of
    // it or will when it follows the new generation.
    dataMapping_ = std::move(mapping);
    data_ = static_cast<char*>(view);
    dataGeneration_ = generation;
    dataCapacity_ = capacity;
    return true;
}

char* SharedChannel::Reserve(uint32_t size) {
    if (Data() && size <= dataCapacity_) return data_;
    // Doubling keeps a run of growing requests from making a mapping each.
    uint64_t capacity = dataCapacity_ ? dataCapacity_ : kInitialDataCapacity;
    while (capacity < size) capacity *= 2;
    if (capacity > 0x7FFF0000u) capacity = size;
    UniqueKernelHandle mapping(CreateFileMappingA(INVALID_HANDLE_VALUE, SharedMappingAttributes(), PAGE_READWRITE, 0,
                                                  static_cast<DWORD>(capacity), nullptr));
    if (!mapping) return nullptr;
    // The handle the host knows the area by: on the program's side a copy
    // in the host (which the host closes when it moves on), on the host's
    // its own.
    HANDLE inHost = mapping.get();
    if (host_ && !DuplicateHandle(GetCurrentProcess(), mapping.get(), host_, &inHost, kHostMappingAccess, FALSE, 0)) {
        return nullptr;
    }
    // Past both sides' last number, also one this side could not follow.
    const LONG shared = control_->dataGeneration;
    const LONG generation = std::max(dataGeneration_, shared) + 1;
    if (!Adopt(std::move(mapping), generation, static_cast<uint32_t>(capacity), true)) {
        if (host_) DuplicateHandle(host_, inHost, nullptr, nullptr, 0, FALSE, DUPLICATE_CLOSE_SOURCE);
        return nullptr;
    }
    control_->dataHandle = static_cast<LONG>(reinterpret_cast<uintptr_t>(inHost));
    control_->dataCapacity = static_cast<LONG>(capacity);
    InterlockedExchange(&control_->dataGeneration, generation);
    return data_;
}

char* SharedChannel::Data() {
    const LONG generation = control_->dataGeneration;
    if (generation == dataGeneration_) return data_;
    const HANDLE inHost = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(static_cast<ULONG>(control_->dataHandle)));
    const uint32_t capacity = static_cast<uint32_t>(control_->dataCapacity);
    UniqueKernelHandle mapping;
    if (host_) {
        // Whatever the host names, only a handle of its own comes out, with
        // no more than the rights of a data area; one that is no mapping
        // does not map.
        HANDLE copy = nullptr;
        if (!DuplicateHandle(host_, inHost, GetCurrentProcess(), &copy, kHostMappingAccess, FALSE, 0)) return nullptr;
        mapping.reset(copy);
    } else {
        // The host's own handle, made by it or handed in by the program.
        mapping.reset(inHost);
    }
    return Adopt(std::move(mapping), generation, capacity, false) ? data_ : nullptr;
}

void SharedChannel::Send(volatile LONG* seq, volatile LONG* otherSleeping, HANDLE otherEvent) {
    // Both interlocked operations are full barriers: the waiter either sees
    // the new count before it sleeps, or its announcement is seen here.
    InterlockedIncrement(seq);
    if (InterlockedCompareExchange(otherSleeping, 0, 0)) SetEvent(otherEvent);
}

bool SharedChannel::SpinFor(const volatile LONG* seq, LONG expected, int microseconds) {
    if (Reached(seq, expected)) return true;
    if (!SpinningHelps()) return false;
    const LONGLONG end = Now() + microseconds * TicksPerMicrosecond();
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (Reached(seq, expected)) return true;
            YieldProcessor();
        }
        if (Now() > end) return Reached(seq, expected);
    }
}

// The flag is set before the counter is checked; the other way round, a message sent in between
// would set no event. After false the flag stays set until EndSleep.
bool SharedChannel::AnnounceSleep(volatile LONG* sleeping, const volatile LONG* seq, LONG expected) {
    InterlockedExchange(sleeping, 1);
    if (!Reached(seq, expected)) return false;
    EndSleep(sleeping);
    return true;
}

bool TakeReply(SharedChannel& channel, Reply* reply, const char** data) {
    *data = channel.Data();
    CopyOnce(reply, const_cast<const Reply*>(&channel.Control()->reply), sizeof *reply);
    return *data && channel.Holds(reply->blocks[0]) && channel.Holds(reply->blocks[1]);
}

Span SpanWriter::Put(const void* bytes, uint32_t size) {
    char* where = nullptr;
    Span span = Skip(size, &where);
    if (size) std::memcpy(where, bytes, size);
    return span;
}

// Checks no capacity: the area must already hold the sum of Room() for all runs. After 5 bytes at
// offset 0 the next run starts at 8.
Span SpanWriter::Skip(uint32_t size, char** where) {
    Span span{used_, size, 1};
    *where = base_ + used_;
    used_ += Room(size);
    return span;
}

}  // namespace hostlink
