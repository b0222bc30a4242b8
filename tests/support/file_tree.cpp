/*
 * Helpers for tests that look at folders and files: listing a tree, passing folders off as links,
 * leaving a work folder's mark and reading a file's time. For the links, the constructor stores a
 * name and installs a filter in the program's folder walks; the filter adds the link attribute to
 * folders of that name and notes their paths, which Met returns. Name and paths are shared by the
 * whole process under one lock, so only one such object may live at a time.
 */
#include "file_tree.h"

#include <windows.h>

#include <algorithm>
#include <mutex>

#include "folder_tree.h"
#include "work_folder.h"

namespace testing_support {
namespace {

// The filter is a plain function: what it goes by lives here. The walks may
// run on an operation's worker thread.
std::mutex g_linksLock;
// This and the list below are touched only while g_linksLock is held.
std::string g_linkName;
std::vector<std::string> g_linksMet;

// Only adds a bit: a matching folder is still reported as a directory, now with a reparse point.
// Files pass through before the lock is taken.
DWORD SeeNamedFoldersAsLinks(const std::string& path, DWORD attributes) {
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return attributes;
    std::lock_guard<std::mutex> hold(g_linksLock);
    const size_t separator = path.find_last_of('\\');
    // For "C:\\a\\Link" the part compared is "Link", and case does not matter, as with file names
    // on Windows. Without a separator npos + 1 is 0, and the whole path is compared.
    if (lstrcmpiA(path.substr(separator + 1).c_str(), g_linkName.c_str()) != 0) return attributes;
    g_linksMet.push_back(path);
    return attributes | FILE_ATTRIBUTE_REPARSE_POINT;
}

// folder is where to search, prefix what the names get in front: a file x in sub is stored as
// "sub\\x". Empty folders leave no name, and a folder that cannot be opened counts as empty.
void ListFiles(const std::string& folder, const std::string& prefix, std::vector<std::string>& names) {
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        std::string name = found.cFileName;
        // Following these two entries would make the recursion run in circles.
        if (name == "." || name == "..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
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
    // The order in which files are found depends on the file system; sorted, the list can be
    // compared with a fixed one.
    std::sort(names.begin(), names.end());
    return names;
}

ScopedFoldersSeenAsLinks::ScopedFoldersSeenAsLinks(std::string name) {
    {
        std::lock_guard<std::mutex> hold(g_linksLock);
        g_linkName = std::move(name);
        g_linksMet.clear();
    }
    // Installed only when the name is in place and the list is empty, since a walk on another
    // thread may call the filter at once.
    core::SetFoundAttributesFilter(&SeeNamedFoldersAsLinks);
}

ScopedFoldersSeenAsLinks::~ScopedFoldersSeenAsLinks() { core::SetFoundAttributesFilter(nullptr); }

std::vector<std::string> ScopedFoldersSeenAsLinks::Met() const {
    std::lock_guard<std::mutex> hold(g_linksLock);
    return g_linksMet;
}

void LeaveWorkFolderMark(const std::string& folder, const std::string& text) {
    const std::string bytes = text.empty() ? core::kWorkFolderMarkText : text;
    // CREATE_ALWAYS replaces a file of that name that is already there.
    HANDLE file = CreateFileA((folder + "\\" + core::kWorkFolderMarkName).c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

uint32_t LastWriteTimestamp(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    ULARGE_INTEGER time;
    time.LowPart = data.ftLastWriteTime.dwLowDateTime;
    time.HighPart = data.ftLastWriteTime.dwHighDateTime;
    // File times count steps of 100 ns from 1601. The number subtracted is 1970-01-01 on that
    // scale, and 10000000 steps make a second: 116444736010000000 gives 1.
    return static_cast<uint32_t>((time.QuadPart - 116444736000000000ull) / 10000000ull);
}

}  // namespace testing_support
