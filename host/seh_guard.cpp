#include "seh_guard.h"

#include <windows.h>

namespace host {
namespace {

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
    frame->fault->address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(record->ExceptionAddress));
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

}  // namespace host
