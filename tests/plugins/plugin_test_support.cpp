#include "plugin_test_support.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace ziptest {
namespace {

template <typename Fn>
Fn Bind(HMODULE module, const char* name) {
    // Through void (*)() so the compiler accepts the cast between function types.
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

void RemoveTree(const std::string& folder) {
    for (const std::string& name : ListFolder(folder)) {
        const std::string path = folder + "\\" + name;
        const DWORD attributes = GetFileAttributesA(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            RemoveTree(path);
        } else {
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(path.c_str());
        }
    }
    RemoveDirectoryA(folder.c_str());
}

}  // namespace

const ArchivePlugin& ArchivePlugin::Load(const char* fileName) {
    static const ArchivePlugin plugin = [fileName] {
        ArchivePlugin p;
        char path[MAX_PATH];
        const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
        std::string folder(path, length);
        folder.resize(folder.find_last_of('\\') + 1);
        p.module = LoadLibraryA((folder + fileName).c_str());
        if (!p.module) return p;
        p.getPluginInfo = Bind<susie::GetPluginInfoFn>(p.module, susie::kExportGetPluginInfo);
        p.isSupported = Bind<susie::IsSupportedFn>(p.module, susie::kExportIsSupported);
        p.getArchiveInfo = Bind<susie::GetArchiveInfoFn>(p.module, susie::kExportGetArchiveInfo);
        p.getFileInfo = Bind<susie::GetFileInfoFn>(p.module, susie::kExportGetFileInfo);
        p.getFile = Bind<susie::GetFileFn>(p.module, susie::kExportGetFile);
        return p;
    }();
    return plugin;
}

TempFolder::TempFolder() {
    static std::atomic<unsigned> counter{0};
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    char name[64];
    std::snprintf(name, sizeof name, "axzip-test-%lu-%u", GetCurrentProcessId(), counter++);
    path_ = std::string(temp) + name;
    CreateDirectoryA(path_.c_str(), nullptr);
}

TempFolder::~TempFolder() { RemoveTree(path_); }

std::vector<std::string> ListFolder(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = found.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(find, &found));
    FindClose(find);
    std::sort(names.begin(), names.end());
    return names;
}

bool WriteWholeFile(const std::string& path, std::string_view bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}

std::string ReadWholeFile(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string bytes(GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    if (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) read = 0;
    CloseHandle(file);
    bytes.resize(read);
    return bytes;
}

bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace ziptest
