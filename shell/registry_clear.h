#pragma once

namespace shell {

// Deletes the maker's key "Software\Oskel" of the current user with all that
// lies below it (the program's settings, its recent lists, the codec
// library's settings), and takes away the "送る" shortcut and the file types
// the settings page added. True when all of it is gone afterwards.
bool ClearRegistry();

}  // namespace shell
