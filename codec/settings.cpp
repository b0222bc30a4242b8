/*
 * Keeps the encoder settings as DWORD values in one registry key under the current user. Loading
 * starts from the struct's defaults and replaces each one only when its value can be read, so a
 * missing key or one bad value still yields a full set. Saving creates the key if needed and
 * writes the values in turn.
 */
#include "settings.h"

#include "unique_handle.h"

namespace pixlode {
namespace {

// RRF_RT_REG_DWORD makes a value stored with another registry type fail just as a missing one
// does.
bool ReadDword(HKEY key, const wchar_t* name, DWORD& value) {
    DWORD size = sizeof(value);
    return RegGetValueW(key, nullptr, name, RRF_RT_REG_DWORD, nullptr, &value, &size) ==
           ERROR_SUCCESS;
}

bool WriteDword(HKEY key, const wchar_t* name, DWORD value) {
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                          sizeof(value)) == ERROR_SUCCESS;
}

}  // namespace

EncoderSettings LoadEncoderSettings() {
    EncoderSettings settings;
    base::UniqueRegKey key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_QUERY_VALUE, key.put()) !=
        ERROR_SUCCESS)
        return settings;
    DWORD value = 0;
    // An out-of-range quality such as 0 or 101 is dropped, not clamped: the default of 90 stays.
    if (ReadDword(key.get(), kValueJpegQuality, value) && value >= kMinJpegQuality &&
        value <= kMaxJpegQuality)
        settings.jpegQuality = value;
    if (ReadDword(key.get(), kValuePngInterlace, value)) settings.pngInterlace = value != 0;
    if (ReadDword(key.get(), kValueJpegOptimizeHuffman, value))
        settings.jpegOptimizeHuffman = value != 0;
    return settings;
}

bool SaveEncoderSettings(const EncoderSettings& settings) {
    base::UniqueRegKey key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, key.put(), nullptr) != ERROR_SUCCESS)
        return false;
    // The chain stops at the first failed write; values written before it stay stored.
    return WriteDword(key.get(), kValueJpegQuality, settings.jpegQuality) &&
           WriteDword(key.get(), kValuePngInterlace, settings.pngInterlace ? 1 : 0) &&
           WriteDword(key.get(), kValueJpegOptimizeHuffman, settings.jpegOptimizeHuffman ? 1 : 0);
}

}  // namespace pixlode
