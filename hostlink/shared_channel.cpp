#include "shared_channel.h"

#include <cstring>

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

std::string SharedChannel::DataName(LONG generation) const {
    return baseName_ + ".data." + std::to_string(generation);
}

bool SharedChannel::Create(const std::string& baseName) {
    baseName_ = baseName;
    controlMapping_.reset(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kControlSize,
                                             (baseName + ".control").c_str()));
    if (!controlMapping_ || GetLastError() == ERROR_ALREADY_EXISTS) return false;
    control_ = static_cast<ControlBlock*>(MapViewOfFile(controlMapping_.get(), FILE_MAP_WRITE, 0, 0, 0));
    requestEvent_.reset(CreateEventA(nullptr, FALSE, FALSE, (baseName + ".request").c_str()));
    replyEvent_.reset(CreateEventA(nullptr, FALSE, FALSE, (baseName + ".reply").c_str()));
    if (!control_ || !requestEvent_ || !replyEvent_) return false;
    std::memset(control_, 0, kControlSize);
    return Reserve(kInitialDataCapacity) != nullptr;
}

bool SharedChannel::Open(const std::string& baseName) {
    baseName_ = baseName;
    controlMapping_.reset(OpenFileMappingA(FILE_MAP_WRITE, FALSE, (baseName + ".control").c_str()));
    if (!controlMapping_) return false;
    control_ = static_cast<ControlBlock*>(MapViewOfFile(controlMapping_.get(), FILE_MAP_WRITE, 0, 0, 0));
    requestEvent_.reset(OpenEventA(EVENT_ALL_ACCESS, FALSE, (baseName + ".request").c_str()));
    replyEvent_.reset(OpenEventA(EVENT_ALL_ACCESS, FALSE, (baseName + ".reply").c_str()));
    return control_ && requestEvent_ && replyEvent_ && Data() != nullptr;
}

bool SharedChannel::MapData(LONG generation, bool create, uint32_t capacity) {
    std::string name = DataName(generation);
    UniqueKernelHandle mapping(create ? CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                                           capacity, name.c_str())
                                      : OpenFileMappingA(FILE_MAP_WRITE, FALSE, name.c_str()));
    if (!mapping) return false;
    void* view = MapViewOfFile(mapping.get(), FILE_MAP_WRITE, 0, 0, 0);
    if (!view) return false;
    // The view's own size bounds what is read: the size in the control
    // block is only what the other side says.
    MEMORY_BASIC_INFORMATION region = {};
    if (!VirtualQuery(view, &region, sizeof region) || region.RegionSize < capacity) {
        if (create || region.RegionSize == 0) {
            UnmapViewOfFile(view);
            return false;
        }
        capacity = static_cast<uint32_t>(region.RegionSize);
    }
    Unmap(data_);
    // The old mapping goes with its last handle: the other side has let go
    // of it or will when it follows the new generation.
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
    LONG generation = control_->dataGeneration + 1;
    if (!MapData(generation, true, static_cast<uint32_t>(capacity))) return nullptr;
    control_->dataCapacity = static_cast<LONG>(capacity);
    InterlockedExchange(&control_->dataGeneration, generation);
    return data_;
}

char* SharedChannel::Data() {
    LONG generation = control_->dataGeneration;
    if (generation != dataGeneration_ &&
        !MapData(generation, false, static_cast<uint32_t>(control_->dataCapacity))) {
        return nullptr;
    }
    return data_;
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

bool SharedChannel::AnnounceSleep(volatile LONG* sleeping, const volatile LONG* seq, LONG expected) {
    InterlockedExchange(sleeping, 1);
    if (!Reached(seq, expected)) return false;
    EndSleep(sleeping);
    return true;
}

Span SpanWriter::Put(const void* bytes, uint32_t size) {
    char* where = nullptr;
    Span span = Skip(size, &where);
    if (size) std::memcpy(where, bytes, size);
    return span;
}

Span SpanWriter::Skip(uint32_t size, char** where) {
    Span span{used_, size, 1};
    *where = base_ + used_;
    used_ += Room(size);
    return span;
}

}  // namespace hostlink
