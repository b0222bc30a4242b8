// Helpers shared by the unit tests: temporary folders, the fixture
// plug-ins, the current directory, captured message boxes, registry keys.
#pragma once

#include <windows.h>

#include <memory>
#include <cstdint>
#include <string>
#include <vector>

namespace shell {
class FailureBoxes;
}

namespace testing_support {

// The folder of the running test program, with a trailing backslash.
std::string ProgramFolder();
// The full path of a fixture plug-in (bin\fixtures\NAME).
std::string FixturePath(const std::string& name);

// A fresh folder below the system's temporary folder, removed with all it
// holds when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }  // no trailing backslash
    std::string operator/(const std::string& name) const { return path_ + "\\" + name; }
    // Copies a fixture plug-in in, under its own name or newName.
    std::string AddFixture(const std::string& fixture, const std::string& newName = "") const;
    std::string Write(const std::string& name, const std::string& bytes) const;
    std::string MakeFolder(const std::string& name) const;

private:
    std::string path_;
};

// ANSI text (the system's code page) as UTF-16.
std::wstring Wide(const std::string& text);

void RemoveTree(const std::string& path);
// A shell shortcut file at shortcut leading to target; false when the shell
// cannot make one. COM must be initialised on the thread.
bool MakeShortcut(const std::string& shortcut, const std::string& target);
std::string ReadFile(const std::string& path);
// Writes bytes into a new file (a UTF-16 path, for names the code page
// lacks), starting offset bytes in: what lies before them is a hole, so a
// file past 4 GiB takes no room. False when it could not be written.
bool WriteFileAt(const std::wstring& path, const std::string& bytes, uint64_t offset = 0);
std::string ReadFile(const std::wstring& path);
bool FileExists(const std::string& path);

// Changes the current directory for as long as it lives.
class ScopedCurrentDirectory {
public:
    explicit ScopedCurrentDirectory(const std::string& path);
    ~ScopedCurrentDirectory();

private:
    std::string previous_;
};

// Runs the plug-ins loaded while it lives in the test's own process (or
// in the host, with false), and puts the setting back afterwards.
class ScopedPluginsInProcess {
public:
    explicit ScopedPluginsInProcess(bool inProcess);
    ~ScopedPluginsInProcess();

private:
    bool previous_;
};

// The plug-in hosts (tarnwick-host.exe) whose parent is that process.
std::vector<DWORD> PluginHostsOf(DWORD parent);

// Catches every message box of the program while it lives, answering with
// the given button; among them the failures of plug-ins, hosts and the codec
// library, shown by the program's own failure boxes (installed meanwhile).
struct ShownBox {
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;
};
class CapturedMessageBoxes {
public:
    explicit CapturedMessageBoxes(int answer = IDOK);
    ~CapturedMessageBoxes();
    const std::vector<ShownBox>& Boxes() const;
    void Clear();

private:
    std::unique_ptr<shell::FailureBoxes> failureBoxes_;
};

// Deletes a key below HKEY_CURRENT_USER with everything below it, now and
// when the object goes.
class ScopedRegistryKey {
public:
    explicit ScopedRegistryKey(std::string key);
    ~ScopedRegistryKey();
    const std::string& Key() const { return key_; }

private:
    std::string key_;
};
void SetRegistryString(const std::string& key, const char* name, const std::string& value, DWORD type = REG_SZ);
void SetRegistryBytes(const std::string& key, const char* name, const void* data, DWORD size, DWORD type);
void SetRegistryDword(const std::string& key, const char* name, DWORD value);
bool GetRegistryDword(const std::string& key, const char* name, DWORD& value);
bool GetRegistryString(const std::string& key, const char* name, std::string& value);

// Points the current user's SendTo folder (the shell's "User Shell Folders")
// at folder, and puts it back when the object goes.
class ScopedSendToFolder {
public:
    explicit ScopedSendToFolder(const std::string& folder);
    ~ScopedSendToFolder();
    ScopedSendToFolder(const ScopedSendToFolder&) = delete;
    ScopedSendToFolder& operator=(const ScopedSendToFolder&) = delete;

private:
    bool had_ = false;
    DWORD type_ = 0, savedSize_ = 0;
    char saved_[1024] = {};
};

}  // namespace testing_support
