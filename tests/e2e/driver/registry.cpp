#include "registry.h"

#include <shlobj.h>
#include <shlwapi.h>

#include "test_support.h"
#include "unique_handle.h"

namespace e2e {

void ClearProgramRegistry() {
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
std::string DocumentValueName(size_t index) { return "Document" + std::to_string(index + 1); }
}  // namespace

std::vector<std::string> ReadRecentList(const char* key) {
    std::vector<std::string> entries;
    while (auto entry = ReadString(key, DocumentValueName(entries.size()).c_str())) entries.push_back(*entry);
    return entries;
}

void WriteRecentList(const char* key, DWORD maximum, const std::vector<std::string>& newestFirst) {
    WriteDword(key, "DocumentCount", maximum);
    for (size_t i = 0; i < newestFirst.size(); ++i) WriteString(key, DocumentValueName(i).c_str(), newestFirst[i]);
}

}  // namespace e2e
