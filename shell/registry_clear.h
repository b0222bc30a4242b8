#pragma once

namespace shell {

// Deletes the maker's key "Software\Oskel" of the current user with all that
// lies below it (the program's settings, its recent lists, the codec
// library's settings). True when the key is gone afterwards.
bool ClearRegistry();

}  // namespace shell
