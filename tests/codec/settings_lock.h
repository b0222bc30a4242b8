// The encoder settings live in one registry key that every test process of
// the prefix shares, and ctest may run those processes side by side. A test
// that sets them holds this lock, which also puts the old values back.
#pragma once

#include <windows.h>

#include <optional>

namespace codec_test {

class SettingsLock {
public:
    SettingsLock();
    ~SettingsLock();
    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;

    // Registry values as the library reads them; nullopt deletes the value.
    void SetJpegQuality(std::optional<DWORD> value);
    void SetPngInterlace(std::optional<DWORD> value);
    static std::optional<DWORD> JpegQuality();
    static std::optional<DWORD> PngInterlace();

private:
    HANDLE mutex_;
    std::optional<DWORD> savedQuality_, savedInterlace_;
};

}  // namespace codec_test
