/*
 * Runs small functions that fault on purpose under host::RunGuarded and checks that it returns
 * false with the right exception code instead of letting the process end. They share one
 * signature, so a table can list them. A second test covers calls that return normally and a guard
 * inside a guard.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <thread>

#include "seh_guard.h"

namespace {

void Returns(void* flag) { *static_cast<bool*>(flag) = true; }
void WritesThroughNull(void*) {
    // Volatile keeps the compiler from dropping the null write or turning it into a trap with
    // another code.
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
}
void DividesByZero(void*) {
    // Volatile again, so that the division happens at run time.
    volatile int one = 1, zero = 0;
    volatile int quotient = one / zero;
    (void)quotient;
}
void ReturnsToGarbage(void*) { asm volatile("push $0x10\n\tret"); }
void OverflowsTheStack(void*) {
    for (;;) {
        // Steps of one page touch the guard page in turn; a larger step could jump past it and
        // fault differently.
        volatile char* page = static_cast<volatile char*>(__builtin_alloca(4096));
        page[0] = 0;
    }
}
// A callee with a guard of its own: its handler comes first.
void HandlesItsOwnFault(void* caught) {
    // A separate record leaves the outer guard's own untouched.
    host::Fault fault;
    *static_cast<bool*>(caught) = !host::RunGuarded(WritesThroughNull, nullptr, &fault);
}

TEST(SehGuard, FaultsComeBackAsTheirCodes) {
    struct Case {
        const char* name;
        void (*fn)(void*);
        DWORD code;
    };
    const Case cases[] = {
        {"access violation", WritesThroughNull, EXCEPTION_ACCESS_VIOLATION},
        {"division by zero", DividesByZero, EXCEPTION_INT_DIVIDE_BY_ZERO},
        {"return to garbage", ReturnsToGarbage, EXCEPTION_ACCESS_VIOLATION},
        {"stack overflow", OverflowsTheStack, EXCEPTION_STACK_OVERFLOW},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A thread each: a stack that overflowed keeps no guard page.
        bool returned = true;
        host::Fault fault;
        // Joined at once, so the locals captured by reference outlive the thread.
        std::thread([&] {
            int zero = 0;
            returned = host::RunGuarded(c.fn, &zero, &fault);
        }).join();
        EXPECT_FALSE(returned);
        EXPECT_EQ(fault.code, c.code);
    }
}

TEST(SehGuard, ACallThatReturnsOrHandlesItsOwnFaultReturns) {
    bool flag = false;
    host::Fault fault;
    EXPECT_TRUE(host::RunGuarded(Returns, &flag, &fault));
    EXPECT_TRUE(flag);

    bool caught = false;
    EXPECT_TRUE(host::RunGuarded(HandlesItsOwnFault, &caught, &fault));
    EXPECT_TRUE(caught);
    // And the chain is as it was: a later fault is caught again.
    EXPECT_FALSE(host::RunGuarded(WritesThroughNull, nullptr, &fault));
}

}  // namespace
