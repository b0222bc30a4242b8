/*
 * Gives tests a place to work in and puts the machine back afterwards. The scoped classes change
 * something outside the object (a folder on disk, the current directory, a registry key, the
 * SendTo setting) in the constructor and undo it in the destructor, so their lifetime must span
 * the code under test. The free functions do the single steps: file helpers turn a handle or path
 * into bytes, the registry setters funnel into SetRegistryBytes below HKEY_CURRENT_USER, and
 * others look up processes or make shortcuts.
 */
#include "test_support.h"

#include <shlobj.h>
#include <shlwapi.h>
#include <tlhelp32.h>

#include <atomic>
#include <cstdio>

namespace testing_support {

std::string ProgramFolder() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    // The + 1 keeps the backslash, which lets FixturePath append to the result directly. With no
    // backslash in the path, npos + 1 wraps to 0 and the result is empty.
    return folder.substr(0, folder.rfind('\\') + 1);
}

std::string FixturePath(const std::string& name) { return ProgramFolder() + "fixtures\\" + name; }

TempFolder::TempFolder() {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    // One counter serves all objects of the process, and the process id keeps test programs that
    // run side by side apart.
    static std::atomic<unsigned> counter{0};
    for (;;) {
        char name[MAX_PATH];
        std::snprintf(name, sizeof name, "%stwtest-%lu-%u", temp, GetCurrentProcessId(), counter++);
        // Creation fails on a name that exists, so a folder left by an earlier process with the
        // same id is passed over for the next number and never reused.
        if (CreateDirectoryA(name, nullptr)) {
            path_ = name;
            return;
        }
    }
}

TempFolder::~TempFolder() { RemoveTree(path_); }

std::string TempFolder::AddFixture(const std::string& fixture, const std::string& newName) const {
    std::string target = *this / (newName.empty() ? fixture : newName);
    // FALSE lets the copy replace a file of that name already in the folder.
    CopyFileA(FixturePath(fixture).c_str(), target.c_str(), FALSE);
    return target;
}

std::string TempFolder::Write(const std::string& name, const std::string& bytes) const {
    std::string target = *this / name;
    HANDLE file = CreateFileA(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return target;
}

bool WriteFileAt(const std::wstring& path, const std::string& bytes, uint64_t offset) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER start;
    start.QuadPart = static_cast<LONGLONG>(offset);
    DWORD written = 0;
    // Moving the pointer past the end does not lengthen the file; the write that follows does. The
    // chain stops at the first failure, a short write counts as one, and the handle is closed
    // either way.
    const bool done = SetFilePointerEx(file, start, nullptr, FILE_BEGIN) &&
                      WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                      written == bytes.size();
    CloseHandle(file);
    return done;
}

std::string TempFolder::MakeFolder(const std::string& name) const {
    std::string target = *this / name;
    CreateDirectoryA(target.c_str(), nullptr);
    return target;
}

// Works depth first, because RemoveDirectoryA takes empty folders only: the contents go before the
// folder itself.
void RemoveTree(const std::string& path) {
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((path + "\\*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            // In a do-while loop continue jumps to the condition, so FindNextFileA still runs and
            // the loop moves on.
            if (name == "." || name == "..") continue;
            std::string child = path + "\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(child);
            } else {
                // DeleteFileA refuses a read-only file, so the attribute is cleared first.
                SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(child.c_str());
            }
        } while (FindNextFileA(find, &found));
        // The search is closed before the folder is removed, as an open search handle can keep the
        // folder in place.
        FindClose(find);
    }
    RemoveDirectoryA(path.c_str());
}

namespace {

// Takes over the handle and closes it. An invalid one gives an empty string, so a caller who must
// tell a missing file from an empty one asks FileExists.
std::string ReadOpenedFile(HANDLE file) {
    std::string bytes;
    if (file == INVALID_HANDLE_VALUE) return bytes;
    bytes.resize(GetFileSize(file, nullptr));
    DWORD read = 0;
    // The leading :: picks the Windows function; without it the name would find this namespace's
    // own ReadFile overloads.
    if (!bytes.empty()) ::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    return bytes;
}

}  // namespace

std::string ReadFile(const std::string& path) {
    // Without FILE_SHARE_WRITE the open fails while another handle has the file open for writing,
    // and the result is then empty.
    return ReadOpenedFile(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
}

std::string ReadFile(const std::wstring& path) {
    return ReadOpenedFile(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
}

// True for folders as well as files, since both have attributes.
bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The current directory belongs to the whole process, so nested objects must end in reverse order
// for the first one to be restored last.
ScopedCurrentDirectory::ScopedCurrentDirectory(const std::string& path) {
    char current[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, current);
    previous_ = current;
    SetCurrentDirectoryA(path.c_str());
}

ScopedCurrentDirectory::~ScopedCurrentDirectory() { SetCurrentDirectoryA(previous_.c_str()); }

ScopedRegistryKey::ScopedRegistryKey(std::string key) : key_(std::move(key)) {
    // Clearing the key at the start too keeps values left by an interrupted run out of this test.
    SHDeleteKeyA(HKEY_CURRENT_USER, key_.c_str());
}
ScopedRegistryKey::~ScopedRegistryKey() { SHDeleteKeyA(HKEY_CURRENT_USER, key_.c_str()); }

void SetRegistryBytes(const std::string& key, const char* name, const void* data, DWORD size, DWORD type) {
    HKEY h;
    // Creates the key, with any missing parents, or opens the one that is there; other values in
    // it stay.
    if (RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr) !=
        ERROR_SUCCESS)
        return;
    RegSetValueExA(h, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(h);
}
void SetRegistryString(const std::string& key, const char* name, const std::string& value, DWORD type) {
    // The stored size of a registry string counts its terminating null: "ab" is written as 3
    // bytes.
    SetRegistryBytes(key, name, value.c_str(), static_cast<DWORD>(value.size() + 1), type);
}
void SetRegistryDword(const std::string& key, const char* name, DWORD value) {
    SetRegistryBytes(key, name, &value, sizeof value, REG_DWORD);
}
bool GetRegistryDword(const std::string& key, const char* name, DWORD& value) {
    DWORD size = sizeof value, type = 0;
    return RegGetValueA(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_DWORD, &type, &value, &size) ==
           ERROR_SUCCESS;
}
bool GetRegistryString(const std::string& key, const char* name, std::string& value) {
    char buffer[2048] = {};
    // One byte of the zeroed buffer is held back, so the text ends in a null whatever was stored.
    // A value too long for the rest fails the call, and the caller's string stays as it was.
    DWORD size = sizeof buffer - 1, type = 0;
    if (RegGetValueA(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_SZ, &type, buffer, &size) != ERROR_SUCCESS)
        return false;
    value = buffer;
    return true;
}

std::vector<DWORD> PluginHostsOf(DWORD parent) {
    std::vector<DWORD> hosts;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return hosts;
    PROCESSENTRY32 entry = {};
    // Process32First fails unless dwSize is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
        // Matches direct children only, and the program name without regard to case.
        if (entry.th32ParentProcessID == parent && lstrcmpiA(entry.szExeFile, "tarnwick-host.exe") == 0) {
            hosts.push_back(entry.th32ProcessID);
        }
    }
    CloseHandle(snapshot);
    return hosts;
}

}  // namespace testing_support

namespace testing_support {

bool MakeShortcut(const std::string& shortcut, const std::string& target) {
    IShellLinkA* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&link)))) {
        return false;
    }
    bool saved = false;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->SetPath(target.c_str())) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        // IPersistFile::Save takes a UTF-16 path even though the link itself is the ANSI
        // interface, so the shortcut's path is converted here.
        std::wstring wide(MAX_PATH * 2, L'\0');
        wide.resize(MultiByteToWideChar(CP_ACP, 0, shortcut.c_str(), -1, wide.data(), MAX_PATH * 2));
        saved = SUCCEEDED(file->Save(wide.c_str(), TRUE));
        file->Release();
    }
    // The link is released on success and failure alike; the file interface is released above,
    // where it is known to have been obtained.
    link->Release();
    return saved;
}

}  // namespace testing_support

namespace testing_support {
namespace {
constexpr char kUserShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
}  // namespace

ScopedSendToFolder::ScopedSendToFolder(const std::string& folder) {
    DWORD size = sizeof saved_;
    // RRF_NOEXPAND keeps variables such as %USERPROFILE% as written, so that the destructor can
    // put back the same bytes under the same type rather than an expanded path.
    had_ = RegGetValueA(HKEY_CURRENT_USER, kUserShellFolders, "SendTo", RRF_RT_ANY | RRF_NOEXPAND, &type_, saved_,
                        &size) == ERROR_SUCCESS;
    savedSize_ = size;
    RegSetKeyValueA(HKEY_CURRENT_USER, kUserShellFolders, "SendTo", REG_EXPAND_SZ, folder.c_str(),
                    static_cast<DWORD>(folder.size() + 1));
}

ScopedSendToFolder::~ScopedSendToFolder() {
    if (had_) {
        RegSetKeyValueA(HKEY_CURRENT_USER, kUserShellFolders, "SendTo", type_, saved_, savedSize_);
    } else {
        // There was no value before, so deleting ours restores that state; writing an empty one
        // would not.
        RegDeleteKeyValueA(HKEY_CURRENT_USER, kUserShellFolders, "SendTo");
    }
}

}  // namespace testing_support

namespace testing_support {

std::wstring Wide(const std::string& text) {
    // One unit per byte and one for the null is room enough. The returned length counts that null,
    // hence the minus 1 below: three ASCII letters convert to 4 units and leave 3.
    std::wstring wide(text.size() + 1, L'\0');
    const int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), static_cast<int>(wide.size()));
    wide.resize(length > 0 ? static_cast<size_t>(length) - 1 : 0);
    return wide;
}

}  // namespace testing_support
