#include "registry.h"

#include <shlwapi.h>

#include "test_support.h"
#include "unique_handle.h"

namespace e2e {

void ClearProgramRegistry() { SHDeleteKeyA(HKEY_CURRENT_USER, kMakerKey); }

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

}  // namespace e2e
