/*
 * Sets up and inspects the per-user state the tests share with the program: registry values below
 * HKEY_CURRENT_USER and one cache file. Single values go through the testing_support helpers,
 * whose failure becomes an empty optional on reading. The recent lists are built on these string
 * and DWORD functions, while the plug-in order is written directly as a multi-string.
 */
#include "registry.h"

#include <shlobj.h>
#include <shlwapi.h>

#include "test_support.h"
#include "unique_handle.h"

namespace e2e {

void ClearProgramRegistry() {
    // Both deletions ignore their result, so a key or file that is already absent does no harm.
    SHDeleteKeyA(HKEY_CURRENT_USER, kMakerKey);
    const std::string cache = PluginCacheFile();
    if (!cache.empty()) DeleteFileA(cache.c_str());
}

std::string PluginCacheFile() {
    char folder[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder))) return {};
    return std::string(folder) + "\\Oskel\\Tarnwick\\plugins.cache";
}

bool KeyExists(const char* key) {
    base::UniqueRegKey opened;
    // A key that exists but cannot be opened for reading also counts as absent.
    return RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, opened.put()) == ERROR_SUCCESS;
}

std::optional<DWORD> ReadDword(const char* key, const char* name) {
    DWORD value = 0;
    if (!testing_support::GetRegistryDword(key, name, value)) return std::nullopt;
    return value;
}

std::optional<std::string> ReadString(const char* key, const char* name) {
    std::string value;
    if (!testing_support::GetRegistryString(key, name, value)) return std::nullopt;
    return value;
}

void WriteDword(const char* key, const char* name, DWORD value) { testing_support::SetRegistryDword(key, name, value); }

void WriteString(const char* key, const char* name, const std::string& value) {
    testing_support::SetRegistryString(key, name, value);
}

namespace {
// Indexes count from 0, value names from 1: index 0 gives "Document1".
std::string DocumentValueName(size_t index) { return "Document" + std::to_string(index + 1); }
}  // namespace

std::vector<std::string> ReadRecentList(const char* key) {
    // The number of entries read so far is also the index of the next one, so a gap in the
    // numbering ends the list.
    std::vector<std::string> entries;
    while (auto entry = ReadString(key, DocumentValueName(entries.size()).c_str())) entries.push_back(*entry);
    return entries;
}

void WriteRecentList(const char* key, DWORD maximum, const std::vector<std::string>& newestFirst) {
    WriteDword(key, "DocumentCount", maximum);
    for (size_t i = 0; i < newestFirst.size(); ++i) WriteString(key, DocumentValueName(i).c_str(), newestFirst[i]);
}

void WritePluginOrder(const std::vector<std::string>& fileNames) {
    std::string value;
    // Each name keeps its own NUL and one more ends the list: "a.spi" and "b.spi" make 6 + 6 + 1 =
    // 13 bytes, all counted by size().
    for (const std::string& name : fileNames) value += name + '\0';
    value += '\0';
    HKEY key = nullptr;
    // Creates the key if it is missing, so this also works after ClearProgramRegistry.
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Oskel\\Tarnwick\\Plugins", 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExA(key, "Order", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(value.data()),
                   static_cast<DWORD>(value.size()));
    RegCloseKey(key);
}

}  // namespace e2e
