// Nothing thrown inside the library may cross its exports: a host written
// in another language or compiler could not catch it. Every export runs its
// work through GuardedCall, which turns an escaping exception into a code.
#pragma once

#include "susie_plugin.h"

#include <new>
#include <utility>

namespace pixlode {

template <typename Work>
int GuardedCall(Work&& work) noexcept {
    try {
        return std::forward<Work>(work)();
    } catch (const std::bad_alloc&) {
        return susie::kNoMemory;
    } catch (...) {
        return susie::kInternalError;
    }
}

}  // namespace pixlode
