#include "start_folders.h"

#include <windows.h>

#include "mbcs.h"
#include "unique_handle.h"

namespace core {
namespace {

// The volume and the file index of a folder, which the system keeps the
// same whatever the path that leads there.
bool FolderIdentity(const std::string& path, BY_HANDLE_FILE_INFORMATION& identity) {
    // Backup semantics lets a folder be opened; asking for no access at
    // all keeps out of the way of whoever holds the folder.
    base::UniqueFile folder(CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return folder && GetFileInformationByHandle(folder.get(), &identity) &&
           (identity.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

StartFolders StartFolders::OfThisProcess() {
    StartFolders folders;
    char path[MAX_PATH + 1] = {};
    DWORD length = GetCurrentDirectoryA(MAX_PATH, path);
    if (length > 0 && length < MAX_PATH) folders.current = path;

    std::string folder = ProgramFolder();
    if (!folder.empty()) {
        folder.pop_back();                                            // the backslash
        if (folder.size() == 2 && folder[1] == ':') folder += '\\';  // "C:" alone is a drive's current folder
        folders.program = folder;
    }
    return folders;
}

std::string ProgramFolder() {
    char path[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    const char* name = GetFileNamePart(path);
    if (name == path) return {};
    return std::string(path, static_cast<size_t>(name - path));
}

bool IsSameFolder(const std::string& a, const std::string& b) {
    BY_HANDLE_FILE_INFORMATION first, second;
    return FolderIdentity(a, first) && FolderIdentity(b, second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

}  // namespace core
