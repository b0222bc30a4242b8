/*
 * Ignores its arguments and returns 0, the answer for carrying on.
 */
#include "skip_progress.h"

namespace core {

int __stdcall SkipProgress(int, int, long) { return 0; }

}  // namespace core
