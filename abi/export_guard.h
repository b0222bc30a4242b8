// Nothing thrown inside a plug-in or the codec library may cross one of its
// exports: a host built with another compiler, or in another language,
// could not catch it. Every export of ours runs its work through
// GuardedExport, which turns an escaping exception into a result code.
#pragma once

#include <new>
#include <utility>

#include "susie_plugin.h"

namespace susie {

// work() gives a result code (an int, or an enumeration of the codes).
template <typename Work>
int GuardedExport(Work&& work) noexcept {
    try {
        return static_cast<int>(std::forward<Work>(work)());
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    } catch (...) {
        return kInternalError;
    }
}

}  // namespace susie
