/*
 * Lends the JPEG quality and PNG interlace settings in the current user's registry to one holder
 * at a time. The constructor takes a named mutex before saving both values, and the destructor
 * restores them before releasing it, so the next holder saves the restored values.
 */
#include "settings_lock.h"

#include <stdexcept>

namespace codec_test {
namespace {

// Spelled out here rather than taken from the library: they are what other
// programs (and the program's registry-clear command) rely on.
constexpr wchar_t kKey[] = L"Software\\Oskel\\Pixlode";
constexpr wchar_t kQuality[] = L"JpegQuality";
constexpr wchar_t kInterlace[] = L"PngInterlace";

// A value that is missing or not a REG_DWORD gives nullopt.
std::optional<DWORD> Read(const wchar_t* name) {
    DWORD value = 0, size = sizeof(value);
    if (RegGetValueW(HKEY_CURRENT_USER, kKey, name, RRF_RT_REG_DWORD, nullptr, &value, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

void Write(const wchar_t* name, std::optional<DWORD> value) {
    HKEY key = nullptr;
    // Opens the key, or creates it where the settings were never stored.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        throw std::runtime_error("cannot open the settings key");
    // nullopt deletes the value, so a setting absent at the start is absent again afterwards, not
    // 0.
    if (value)
        RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&*value),
                       sizeof(DWORD));
    else
        RegDeleteValueW(key, name);
    RegCloseKey(key);
}

}  // namespace

SettingsLock::SettingsLock() : mutex_(CreateMutexW(nullptr, FALSE, L"pixlode_tests_settings")) {
    // Created unowned; this wait takes ownership, also against other processes using the name.
    WaitForSingleObject(mutex_, INFINITE);
    savedQuality_ = Read(kQuality);
    savedInterlace_ = Read(kInterlace);
}

SettingsLock::~SettingsLock() {
    Write(kQuality, savedQuality_);
    Write(kInterlace, savedInterlace_);
    ReleaseMutex(mutex_);
    CloseHandle(mutex_);
}

void SettingsLock::SetJpegQuality(std::optional<DWORD> value) { Write(kQuality, value); }
void SettingsLock::SetPngInterlace(std::optional<DWORD> value) { Write(kInterlace, value); }
std::optional<DWORD> SettingsLock::JpegQuality() { return Read(kQuality); }
std::optional<DWORD> SettingsLock::PngInterlace() { return Read(kInterlace); }

}  // namespace codec_test
