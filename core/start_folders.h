// The two folders searched for plug-ins before the ones the user chose.
// Both are fixed when the program starts: what a file dialog or anything
// else later does to the current directory does not move the search, so
// no plug-in is loaded from a folder the user merely opened a file in.
#pragma once

#include <string>

namespace core {

struct StartFolders {
    // The current directory the program was started in.
    std::string current;
    // The folder of the program file, where our own plug-ins ship.
    std::string program;

    // This process's: its current directory at the moment of the call, and
    // the folder of its program file (both without a trailing backslash,
    // unless they are a drive's root).
    static StartFolders OfThisProcess();
};

// The folder of this process's program file with its trailing backslash,
// or empty when the path cannot be had.
std::string ProgramFolder();

// True when both paths name one existing folder, however they are spelt
// (letter case, a trailing backslash, a short name).
bool IsSameFolder(const std::string& a, const std::string& b);

}  // namespace core
