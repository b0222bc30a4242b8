#pragma once

namespace core {

// The progress callback handed to every plug-in call that takes one: it
// never asks the plug-in to stop. Its user data is always 0.
int __stdcall SkipProgress(int num, int denom, long data);

}  // namespace core
