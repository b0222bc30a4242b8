#include "seh_guard.h"

#include <windows.h>

namespace host {
namespace {

#ifndef _WIN64

// The registration record the system walks from FS:[0]; ours carries where
// to jump back to and what happened.
struct GuardFrame {
    GuardFrame* next;
    void* handler;
    void* jump[5];  // __builtin_setjmp's buffer
    Fault* fault;
};

GuardFrame* ReadChainHead() {
    GuardFrame* head;
    asm volatile("movl %%fs:0, %0" : "=r"(head));
    return head;
}

void WriteChainHead(GuardFrame* head) { asm volatile("movl %0, %%fs:0" : : "r"(head) : "memory"); }

extern "C" EXCEPTION_DISPOSITION __cdecl GuardHandler(EXCEPTION_RECORD* record, void* establisher, CONTEXT*,
                                                      void*) {
    // Called again while the system unwinds through us: nothing to undo.
    if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) return ExceptionContinueSearch;
    auto* frame = static_cast<GuardFrame*>(establisher);
    frame->fault->code = record->ExceptionCode;
    frame->fault->address = reinterpret_cast<uintptr_t>(record->ExceptionAddress);
    // Lets the frames the callee registered above ours know they are being
    // left, and makes ours the head of the chain again.
    RtlUnwind(frame, nullptr, record, nullptr);
    WriteChainHead(frame->next);
    __builtin_longjmp(frame->jump, 1);
}

}  // namespace

__attribute__((noinline)) bool RunGuarded(void (*fn)(void*), void* context, Fault* fault) {
    // The frame lives on this function's stack, as the system requires of
    // every registration record.
    volatile GuardFrame frame;
    frame.handler = reinterpret_cast<void*>(&GuardHandler);
    frame.fault = fault;
    if (__builtin_setjmp(const_cast<void**>(frame.jump))) {
        asm volatile("" ::: "memory");
        return false;
    }
    frame.next = ReadChainHead();
    WriteChainHead(const_cast<GuardFrame*>(&frame));
    fn(context);
    WriteChainHead(frame.next);
    return true;
}

#else

// Where to jump back to and what happened, for one guarded call.
struct Guard {
    void* jump[5];  // __builtin_setjmp's buffer
    Fault* fault;
};

// The dispatcher finds a frame's handler in the unwind table of the
// function that made the frame: the thunk's entry names GuardHandler. The
// thunk keeps the guard at its frame's base (the establisher frame the
// dispatcher passes to the handler), so that nested guards each find their
// own.
asm(R"(
    .text
    .p2align 4
    .def tarnwick_guarded_call; .scl 3; .type 32; .endef
    .seh_proc tarnwick_guarded_call
tarnwick_guarded_call:
    subq $40, %rsp
    .seh_stackalloc 40
    .seh_handler GuardHandler, @except
    .seh_endprologue
    movq %r8, 32(%rsp)
    movq %rcx, %rax
    movq %rdx, %rcx
    callq *%rax
    nop
    addq $40, %rsp
    ret
    .seh_endproc
)");

extern "C" void tarnwick_guarded_call(void (*fn)(void*), void* context, Guard* guard);

extern "C" __attribute__((used)) EXCEPTION_DISPOSITION GuardHandler(EXCEPTION_RECORD* record, void* establisher,
                                                                    CONTEXT*, void*) {
    // Asked again while the system unwinds through us: nothing to undo.
    if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) return ExceptionContinueSearch;
    Guard* guard = *reinterpret_cast<Guard**>(static_cast<char*>(establisher) + 32);
    guard->fault->code = record->ExceptionCode;
    guard->fault->address = reinterpret_cast<uintptr_t>(record->ExceptionAddress);
    // Straight back, over the dispatcher's frames and the callee's: nothing
    // of theirs is undone, and the host ends after a fault anyway.
    __builtin_longjmp(guard->jump, 1);
}

}  // namespace

__attribute__((noinline)) bool RunGuarded(void (*fn)(void*), void* context, Fault* fault) {
    // A stack that overflowed must still hold the dispatcher and our
    // handler: the system keeps this much of it back, once asked.
    static thread_local bool kept = false;
    if (!kept) {
        ULONG bytes = 64 * 1024;
        kept = SetThreadStackGuarantee(&bytes);
    }
    volatile Guard guard;
    guard.fault = fault;
    if (__builtin_setjmp(const_cast<void**>(guard.jump))) {
        asm volatile("" ::: "memory");
        return false;
    }
    tarnwick_guarded_call(fn, context, const_cast<Guard*>(&guard));
    return true;
}

#endif

}  // namespace host
