#include "work_folder.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "folder_tree.h"

namespace core {
namespace {

constexpr char kPrefix[] = "~SPI";
constexpr size_t kPrefixLength = sizeof kPrefix - 1;
constexpr DWORD kMarkTextLength = sizeof kWorkFolderMarkText - 1;

// Held without sharing: no other copy can open it, nor delete it. A link in
// its place is opened itself, and is no mark.
base::UniqueFile OpenMark(const std::string& folder, DWORD disposition) {
    return base::UniqueFile(CreateFileA((folder + "\\" + kWorkFolderMarkName).c_str(),
                                        GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, disposition,
                                        FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

// Marks a folder just made; null when the mark cannot be written.
base::UniqueFile MakeMark(const std::string& folder) {
    base::UniqueFile mark = OpenMark(folder, CREATE_NEW);
    DWORD written = 0;
    if (mark && !(WriteFile(mark.get(), kWorkFolderMarkText, kMarkTextLength, &written, nullptr) &&
                  written == kMarkTextLength)) {
        mark.reset();
        DeleteFileA((folder + "\\" + kWorkFolderMarkName).c_str());
    }
    return mark;
}

// The mark of a folder that exists, held: null when the folder carries none
// (another program's, an older version's) or a running copy holds it.
base::UniqueFile TakeMark(const std::string& folder) {
    if (!IsRealFolder(FoundAttributes(folder, GetFileAttributesA(folder.c_str())))) return {};
    base::UniqueFile mark = OpenMark(folder, OPEN_EXISTING);
    if (!mark) return {};
    BY_HANDLE_FILE_INFORMATION info;
    char text[sizeof kWorkFolderMarkText] = {};
    DWORD read = 0;
    if (!GetFileInformationByHandle(mark.get(), &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
        !ReadFile(mark.get(), text, sizeof text, &read, nullptr) || read != kMarkTextLength ||
        std::memcmp(text, kWorkFolderMarkText, kMarkTextLength) != 0) {
        return {};
    }
    return mark;
}

// Removes a marked folder whose mark is held: its contents, then the mark
// (deleted as it is let go, so that no other copy can take it in between),
// then the folder, unless something in it stayed.
void RemoveMarked(const std::string& folder, base::UniqueFile mark) {
    RemoveFolderContents(folder);  // the held mark stays
    FILE_DISPOSITION_INFO dispose = {TRUE};
    SetFileInformationByHandle(mark.get(), FileDispositionInfo, &dispose, sizeof dispose);
    mark.reset();
    RemoveDirectoryA(folder.c_str());
}

}  // namespace

bool IsWorkFolderName(std::string_view name) {
    if (name.size() != kPrefixLength + 4 || name.substr(0, kPrefixLength) != kPrefix) return false;
    for (char c : name.substr(kPrefixLength)) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

PrivateWorkFolder::PrivateWorkFolder(const std::string& parent) {
    char name[16];
    for (unsigned n = 0; n <= 0xFFFF; ++n) {
        std::snprintf(name, sizeof name, "%s%04x", kPrefix, n);
        const std::string folder = parent + name;
        path_ = folder + "\\";
        if (CreateDirectoryA(folder.c_str(), nullptr)) {
            mark_ = MakeMark(folder);
            if (!mark_) RemoveDirectoryA(folder.c_str());
            break;  // a folder that takes no mark takes no work copies either
        }
        // A crashed run's folder is taken over, emptied; anything else of
        // that name is stepped over.
        mark_ = TakeMark(folder);
        if (mark_) {
            RemoveFolderContents(path_);
            break;
        }
    }
    RemoveUnheldOthers(parent);
}

PrivateWorkFolder::~PrivateWorkFolder() { Remove(); }

void PrivateWorkFolder::Remove() {
    if (mark_) RemoveMarked(path_, std::move(mark_));
}

void PrivateWorkFolder::RemoveUnheldOthers(const std::string& parent) const {
    WIN32_FIND_DATAA found;
    base::UniqueFind find(FindFirstFileA((parent + kPrefix + "*").c_str(), &found));
    if (!find) return;
    do {
        // The pattern also matches short names: only the full name counts.
        const std::string folder = parent + found.cFileName;
        if (!IsWorkFolderName(found.cFileName) || !IsRealFolder(FoundAttributes(folder, found.dwFileAttributes)) ||
            (mark_ && folder + "\\" == path_)) {
            continue;
        }
        if (base::UniqueFile mark = TakeMark(folder)) RemoveMarked(folder, std::move(mark));
    } while (FindNextFileA(find.get(), &found));
}

}  // namespace core
