/*
 * Adds the program to the current user's "送る" menu and to the lists of programs offered for a file
 * type, and takes both away again. The shortcut functions work on a link file through the shell's
 * COM objects, so the calling thread needs COM initialised. For file types, RegistrableExtensions
 * filters the plug-ins' patterns, and RegisterFileTypes writes one class key plus a value under
 * each extension. It records the keys it had to create inside the class, so UnregisterFileTypes
 * must read that record before it deletes the class.
 */
#include "mbcs.h"
#include "shell_registration.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cwctype>

#include "com_ptr.h"
#include "shell_items.h"
#include "unique_handle.h"

namespace shell {
namespace {

constexpr wchar_t kClassesKey[] = L"Software\\Classes";
constexpr wchar_t kOpenWithProgids[] = L"OpenWithProgids";
// In the class: the keys below Software\Classes that the registration
// created, so that removal can delete them again, and only them.
constexpr wchar_t kCreatedKeysValue[] = L"CreatedKeys";
// Counts the characters after the dot.
constexpr size_t kLongestExtension = 32;
// Never offered for these, whatever a plug-in names: opening them is
// running them, or following them.
const wchar_t* const kRefusedExtensions[] = {L".exe", L".com", L".bat", L".cmd", L".scr", L".pif",
                                             L".lnk", L".url", L".msi", L".dll", L".cpl", L".sys"};

// Both parts are quoted so that paths with spaces stay single arguments: C:\My Apps\a.exe becomes
// "C:\My Apps\a.exe" "%1", where the shell puts the chosen file in place of %1.
std::wstring Command(const std::wstring& program) { return L"\"" + program + L"\" \"%1\""; }

// The registry wants the size in bytes with the terminator included: "Tarnwick" has 8 characters,
// so 18 bytes are written.
bool SetString(HKEY key, const wchar_t* name, const std::wstring& value) {
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

// Asks for the size first and then for the data. A missing value, another type or a failed read
// all give an empty list, and removal then has no extension keys to delete.
std::vector<std::wstring> ReadCreatedKeys(HKEY programClass) {
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(programClass, kCreatedKeysValue, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_MULTI_SZ)
        return {};
    // The extra character leaves room for an odd byte count, which the division rounds down.
    std::wstring block(size / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(programClass, kCreatedKeysValue, nullptr, &type, reinterpret_cast<BYTE*>(block.data()),
                         &size) != ERROR_SUCCESS)
        return {};
    block.resize(size / sizeof(wchar_t));
    std::vector<std::wstring> keys;
    for (size_t at = 0; at < block.size();) {
        // Cuts at each null: ".zip", null, ".zip\OpenWithProgids", null, null gives two keys. The
        // empty piece at the closing null is skipped, and a last name without a null runs to the
        // end of the block.
        size_t end = block.find(L'\0', at);
        if (end == std::wstring::npos) end = block.size();
        if (end > at) keys.push_back(block.substr(at, end - at));
        at = end + 1;
    }
    return keys;
}

bool WriteCreatedKeys(HKEY programClass, const std::vector<std::wstring>& keys) {
    std::wstring block;
    for (const std::wstring& key : keys) block.append(key).push_back(L'\0');
    // A second null in a row ends a REG_MULTI_SZ list. For ".zip" alone the block is 6 characters,
    // 12 bytes; its size already counts the terminators, so nothing is added below.
    block.push_back(L'\0');
    return RegSetValueExW(programClass, kCreatedKeysValue, 0, REG_MULTI_SZ,
                          reinterpret_cast<const BYTE*>(block.c_str()),
                          static_cast<DWORD>(block.size() * sizeof(wchar_t))) == ERROR_SUCCESS;
}

// Creates or opens parent\name; the name goes on created when it is new.
bool CreateKey(HKEY parent, const std::wstring& prefix, const std::wstring& name, base::UniqueRegKey& key,
               std::vector<std::wstring>& created) {
    DWORD disposition = 0;
    if (RegCreateKeyExW(parent, name.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, key.put(),
                        &disposition) != ERROR_SUCCESS)
        return false;
    // The prefix serves only the record, which holds paths relative to Software\Classes; the key
    // itself is opened through parent.
    const std::wstring full = prefix.empty() ? name : prefix + L"\\" + name;
    // A key that existed before is not recorded, because it belongs to someone else. If ".zip" was
    // there and its OpenWithProgids was not, only ".zip\OpenWithProgids" goes on the list.
    if (disposition == REG_CREATED_NEW_KEY && std::find(created.begin(), created.end(), full) == created.end()) {
        created.push_back(full);
    }
    return true;
}

// A key that cannot be opened or queried counts as not empty, so that the caller keeps it in case
// of doubt.
bool IsEmptyKey(HKEY parent, const std::wstring& name) {
    base::UniqueRegKey key;
    if (RegOpenKeyExW(parent, name.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS) return false;
    DWORD subKeys = 0, values = 0;
    return RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr,
                            nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
           subKeys == 0 && values == 0;
}

std::vector<std::wstring> ExtensionKeys(HKEY classes) {
    std::vector<std::wstring> names;
    wchar_t name[256];
    for (DWORD index = 0;; ++index) {
        // Reset on each round, since the call replaces it with the length of the name it returned.
        DWORD length = ARRAYSIZE(name);
        const LONG result = RegEnumKeyExW(classes, index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_MORE_DATA) continue;  // longer than any extension
        if (result != ERROR_SUCCESS) break;
        // Extension keys start with a dot; the other keys here are classes and the like.
        if (name[0] == L'.') names.emplace_back(name, length);
    }
    return names;
}

// Tells the shell to drop what it remembers of file associations, so that the change shows without
// a new logon.
void TellShellOfAssociations() { SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr); }

std::wstring ShortcutPath(const std::wstring& folder) { return folder + L"\\" + kSendToShortcutName; }

// The shortcut's target; empty when it cannot be read.
std::wstring ShortcutTarget(const std::wstring& path) {
    base::ComPtr<IShellLinkW> link;
    base::ComPtr<IPersistFile> file;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                link.put_void())) ||
        FAILED(link.As(file)) || FAILED(file->Load(path.c_str(), STGM_READ)))
        return {};
    wchar_t target[MAX_PATH] = {};
    if (FAILED(link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH))) return {};
    return target;
}

// Ignores case without regard to the user's locale, but compares the text only: a short 8.3 name
// and the long name of the same file are different here.
bool SamePath(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

}  // namespace

std::wstring ProgramFile() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        // A length equal to the buffer size means the path was cut off, so the buffer doubles,
        // from 260 to 520 and on, until the path and its terminator fit.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::wstring SendToFolder() {
    wchar_t folder[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_SENDTO, nullptr, SHGFP_TYPE_CURRENT, folder))) return {};
    return folder;
}

bool HasSendToShortcut(const std::wstring& folder, const std::wstring& program) {
    return !folder.empty() && SamePath(ShortcutTarget(ShortcutPath(folder)), program);
}

bool AddSendToShortcut(const std::wstring& folder, const std::wstring& program) {
    if (folder.empty() || program.empty()) return false;
    base::ComPtr<IShellLinkW> link;
    base::ComPtr<IPersistFile> file;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                link.put_void())) ||
        FAILED(link.As(file)))
        return false;
    // Started in its own folder, so that the plug-ins beside it are the
    // ones searched first, as when it is started from there.
    std::wstring programFolder = program.substr(0, program.find_last_of(L'\\'));
    // These setters only fill the link object in memory. The file is written by Save, whose result
    // alone decides what is returned.
    link->SetPath(program.c_str());
    link->SetWorkingDirectory(programFolder.c_str());
    link->SetIconLocation(program.c_str(), 0);
    link->SetDescription(L"Tarnwick で開く");
    return SUCCEEDED(file->Save(ShortcutPath(folder).c_str(), TRUE));
}

bool RemoveSendToShortcut(const std::wstring& folder, const std::wstring& program) {
    // The target is checked before the delete, so a link of the same name that leads to another
    // program is not touched.
    if (!HasSendToShortcut(folder, program)) return true;
    return DeleteFileW(ShortcutPath(folder).c_str()) != FALSE;
}

std::vector<std::wstring> RegistrableExtensions(const std::vector<std::string>& patterns) {
    std::vector<std::wstring> extensions;
    for (const std::string& pattern : patterns) {
        const std::wstring wide = core::ToWide(pattern.c_str());
        // The end position is included, so an empty pattern or a trailing ";" yields one empty
        // part, which the length test drops. After the last part, at is one past the size and the
        // loop ends.
        for (size_t at = 0; at <= wide.size();) {
            size_t end = wide.find(L';', at);
            if (end == std::wstring::npos) end = wide.size();
            std::wstring part = wide.substr(at, end - at);
            at = end + 1;
            part.erase(0, part.find_first_not_of(L' '));
            // For a part of blanks only, the line above has erased everything; here npos + 1 wraps
            // to 0, and erasing from 0 is harmless.
            part.erase(part.find_last_not_of(L' ') + 1);
            // The shortest part accepted is three characters, like "*.a". "*.*" gets past this
            // test and falls at the character check below.
            if (part.size() < 3 || part.compare(0, 2, L"*.") != 0 || part.size() - 2 > kLongestExtension) continue;
            std::wstring extension = L".";
            bool plain = true;
            for (size_t i = 2; i < part.size(); ++i) {
                const wchar_t c = part[i];
                // Fixed ASCII ranges keep the result independent of the locale. A second dot
                // ("*.tar.gz"), a wildcard or a backslash rejects the whole part; a backslash
                // would otherwise make a path of the key name.
                const bool allowed = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
                                     c == L'_' || c == L'-' || c == L'+';
                if (!allowed) plain = false;
                extension += static_cast<wchar_t>(std::towlower(c));
            }
            if (!plain) continue;
            // The extension is in lower case by now, as the list is, so an exact comparison also
            // catches "*.EXE".
            if (std::any_of(std::begin(kRefusedExtensions), std::end(kRefusedExtensions),
                            [&](const wchar_t* refused) { return extension == refused; }))
                continue;
            // Lower case makes "*.zip" and "*.ZIP" one entry, kept at the place of the first.
            if (std::find(extensions.begin(), extensions.end(), extension) == extensions.end()) {
                extensions.push_back(extension);
            }
        }
    }
    return extensions;
}

bool AreFileTypesRegistered() {
    base::UniqueRegKey key;
    return RegOpenKeyExW(HKEY_CURRENT_USER, (std::wstring(kClassesKey) + L"\\" + kProgramClass).c_str(), 0, KEY_READ,
                         key.put()) == ERROR_SUCCESS;
}

bool RegisterFileTypes(const std::vector<std::wstring>& extensions, const std::wstring& program) {
    base::UniqueRegKey classes;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kClassesKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, classes.put(),
                        nullptr) != ERROR_SUCCESS)
        return false;
    std::vector<std::wstring> created;
    base::UniqueRegKey programClass;
    // The class comes first because it holds the record: without it nothing written under the
    // extensions could be traced for removal.
    if (!CreateKey(classes.get(), L"", kProgramClass, programClass, created)) return false;
    // What an earlier registration created is still to be removed with
    // this one's.
    for (std::wstring& key : ReadCreatedKeys(programClass.get())) {
        if (std::find(created.begin(), created.end(), key) == created.end()) created.push_back(std::move(key));
    }
    base::UniqueRegKey icon, command;
    // The chain stops at the first failure. Keys made inside the class are not recorded, since
    // removal deletes the class with its whole tree.
    bool written = SetString(programClass.get(), nullptr, L"Tarnwick") &&
                   RegCreateKeyExW(programClass.get(), L"DefaultIcon", 0, nullptr, 0, KEY_WRITE, nullptr, icon.put(),
                                   nullptr) == ERROR_SUCCESS &&
                   SetString(icon.get(), nullptr, L"\"" + program + L"\",0") &&
                   RegCreateKeyExW(programClass.get(), L"shell\\open\\command", 0, nullptr, 0, KEY_WRITE, nullptr,
                                   command.put(), nullptr) == ERROR_SUCCESS &&
                   SetString(command.get(), nullptr, Command(program));
    for (const std::wstring& extension : extensions) {
        if (!written) break;
        base::UniqueRegKey extensionKey, openWith;
        // For ".zip" this can record ".zip" and ".zip\OpenWithProgids". The value's name is what
        // links the extension to the class, so it carries no data.
        written = CreateKey(classes.get(), L"", extension, extensionKey, created) &&
                  CreateKey(extensionKey.get(), extension, kOpenWithProgids, openWith, created) &&
                  RegSetValueExW(openWith.get(), kProgramClass, 0, REG_NONE, nullptr, 0) == ERROR_SUCCESS;
    }
    // Written also after a failure: the record is what removal goes by.
    written = WriteCreatedKeys(programClass.get(), created) && written;
    // Sent after a failure too, since some of the entries may have been written.
    TellShellOfAssociations();
    return written;
}

bool UnregisterFileTypes() {
    base::UniqueRegKey classes;
    // Without the Classes key there is nothing registered to take away.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kClassesKey, 0, KEY_READ | KEY_WRITE, classes.put()) != ERROR_SUCCESS)
        return true;
    std::vector<std::wstring> created;
    {
        // The inner scope closes this handle before the class is deleted further down; a key that
        // is still open does not go away fully until its last handle closes.
        base::UniqueRegKey programClass;
        if (RegOpenKeyExW(classes.get(), kProgramClass, 0, KEY_READ, programClass.put()) == ERROR_SUCCESS) {
            created = ReadCreatedKeys(programClass.get());
        }
    }
    // Goes through every extension key and not just the record, because an extension whose keys
    // existed before the registration has our value but no entry there.
    for (const std::wstring& extension : ExtensionKeys(classes.get())) {
        base::UniqueRegKey openWith;
        if (RegOpenKeyExW(classes.get(), (extension + L"\\" + kOpenWithProgids).c_str(), 0,
                          KEY_QUERY_VALUE | KEY_SET_VALUE, openWith.put()) == ERROR_SUCCESS) {
            // The result is ignored: most extensions never had the value.
            RegDeleteValueW(openWith.get(), kProgramClass);
        }
    }
    // Deepest first: an extension's OpenWithProgids before the extension.
    std::sort(created.begin(), created.end(), [](const std::wstring& a, const std::wstring& b) {
        // Depth is the number of backslashes: 1 for ".zip\OpenWithProgids", 0 for ".zip". In the
        // other order ".zip" would still contain its subkey, fail the emptiness test and be left
        // behind.
        return std::count(a.begin(), a.end(), L'\\') > std::count(b.begin(), b.end(), L'\\');
    });
    for (const std::wstring& key : created) {
        // A recorded key that another program has since put a value or subkey into is no longer
        // empty and stays. The class is on the list too, but is deleted separately below.
        if (key != kProgramClass && IsEmptyKey(classes.get(), key)) RegDeleteKeyW(classes.get(), key.c_str());
    }
    // RegDeleteKeyW refuses a key that has subkeys, so the contents go first.
    RegDeleteTreeW(classes.get(), kProgramClass);
    RegDeleteKeyW(classes.get(), kProgramClass);
    TellShellOfAssociations();
    base::UniqueRegKey left;
    // Success is judged by looking for the class again, not by the results of the deletions.
    return RegOpenKeyExW(classes.get(), kProgramClass, 0, KEY_READ, left.put()) != ERROR_SUCCESS;
}

}  // namespace shell
