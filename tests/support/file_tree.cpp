/*
 * Lists the files of a folder tree and reads file times through the Win32 file functions.
 * FilesBelow starts the recursive ListFiles with an empty prefix, which grows by one folder name
 * at each level.
 */
#include "file_tree.h"

#include <windows.h>

#include <algorithm>

namespace testing_support {
namespace {

void ListFiles(const std::string& folder, const std::string& prefix, std::vector<std::string>& names) {
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        std::string name = found.cFileName;
        // Following these two would make the recursion go round in circles.
        if (name == "." || name == "..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // Folders themselves are not listed, so an empty one leaves no trace in the result.
            ListFiles(folder + "\\" + name, prefix + name + "\\", names);
        } else {
            names.push_back(prefix + name);
        }
    } while (FindNextFileA(find, &found));
    FindClose(find);
}

}  // namespace

std::vector<std::string> FilesBelow(const std::string& folder) {
    std::vector<std::string> names;
    ListFiles(folder, "", names);
    // The find functions promise no order; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

uint32_t LastWriteTimestamp(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    ULARGE_INTEGER time;
    time.LowPart = data.ftLastWriteTime.dwLowDateTime;
    time.HighPart = data.ftLastWriteTime.dwHighDateTime;
    // File times count 100 ns steps from 1601. Taking off the steps up to 1970 and dividing by ten
    // million leaves whole seconds, rounded down: 116444736015000000 gives 1.
    return static_cast<uint32_t>((time.QuadPart - 116444736000000000ull) / 10000000ull);
}

}  // namespace testing_support
