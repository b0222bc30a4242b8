#include "settings.h"

#include <windows.h>

#include "registry_keys.h"
#include "unique_handle.h"

namespace core {
namespace {

constexpr char kConfigKey[] = TW_REG_APP_KEY "\\" TW_REG_CONFIG_SUBKEY;
constexpr uint32_t kFlagsWhenKeyHasNone = 0x15;

// A string value of at most 520 bytes, its NUL included; anything else
// leaves the field alone.
void ReadString(HKEY key, const char* name, std::string& field) {
    char buffer[520];
    DWORD type = 0, size = sizeof buffer;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
        return;
    if ((type != REG_SZ && type != REG_EXPAND_SZ) || size == 0 || buffer[size - 1] != '\0') return;
    field = buffer;
}

template <typename T>
bool ReadDword(HKEY key, const char* name, T& field) {
    DWORD value = 0, type = 0, size = sizeof value;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value) {
        return false;
    }
    field = static_cast<T>(value);
    return true;
}

void WriteString(HKEY key, const char* name, const std::string& value) {
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
}

void WriteDword(HKEY key, const char* name, uint32_t value) {
    DWORD v = value;
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
}

}  // namespace

uint32_t Settings::Flags() const {
    return (createArchiveFolder ? kFlagCreateArchiveFolder : 0) |
           (extractNestedArchives ? kFlagExtractNestedArchives : 0) |
           (extractSubfolders ? kFlagExtractSubfolders : 0) | (extractImagesOnly ? kFlagExtractImagesOnly : 0) |
           (searchSusieFolder ? kFlagSearchSusieFolder : 0) | (searchUserFolder ? kFlagSearchUserFolder : 0);
}

void Settings::SetFlags(uint32_t flags) {
    createArchiveFolder = flags & kFlagCreateArchiveFolder;
    extractNestedArchives = flags & kFlagExtractNestedArchives;
    extractSubfolders = flags & kFlagExtractSubfolders;
    extractImagesOnly = flags & kFlagExtractImagesOnly;
    searchSusieFolder = flags & kFlagSearchSusieFolder;
    searchUserFolder = flags & kFlagSearchUserFolder;
}

void LoadSettings(Settings& settings) {
    base::UniqueRegKey key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kConfigKey, 0, KEY_READ, key.put()) != ERROR_SUCCESS) return;
    ReadString(key.get(), "OutPath", settings.OutPath);
    ReadString(key.get(), "SearchPath", settings.SearchPath);
    ReadDword(key.get(), "OutPathType", settings.OutPathType);
    ReadDword(key.get(), "OutImageType", settings.OutImageType);
    ReadDword(key.get(), "performanceCount", settings.performanceCount);
    uint32_t timeLimit = 0;
    if (ReadDword(key.get(), "pluginTimeLimit", timeLimit) && timeLimit > 0 &&
        timeLimit <= Settings::kLongestPluginTimeLimit) {
        settings.pluginTimeLimit = timeLimit;
    }
    uint32_t one = 0;
    if (ReadDword(key.get(), "oneWindow", one)) settings.oneWindow = one != 0;
    uint32_t flags = kFlagsWhenKeyHasNone;
    ReadDword(key.get(), "flags", flags);
    settings.SetFlags(flags);
}

void SaveSettings(const Settings& settings) {
    base::UniqueRegKey key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kConfigKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.put(),
                        nullptr) != ERROR_SUCCESS) {
        return;
    }
    WriteString(key.get(), "OutPath", settings.OutPath);
    WriteString(key.get(), "SearchPath", settings.SearchPath);
    WriteDword(key.get(), "OutPathType", static_cast<uint32_t>(settings.OutPathType));
    WriteDword(key.get(), "OutImageType", static_cast<uint32_t>(settings.OutImageType));
    WriteDword(key.get(), "performanceCount", settings.performanceCount);
    WriteDword(key.get(), "pluginTimeLimit", settings.pluginTimeLimit);
    WriteDword(key.get(), "oneWindow", settings.oneWindow ? 1 : 0);
    WriteDword(key.get(), "flags", settings.Flags());
}

}  // namespace core
