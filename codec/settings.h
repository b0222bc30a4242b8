// The encoders' settings, kept under the current user so that the settings
// dialog and every writer see the same values. Writers read them once at
// the start of each call: a change in the dialog applies to the next
// picture, and a picture is written with one set of values throughout.
#pragma once

#include <windows.h>

namespace pixlode {

inline constexpr wchar_t kSettingsKey[] = L"Software\\Oskel\\Pixlode";
inline constexpr wchar_t kValueJpegQuality[] = L"JpegQuality";
inline constexpr wchar_t kValuePngInterlace[] = L"PngInterlace";
inline constexpr wchar_t kValueJpegOptimizeHuffman[] = L"JpegOptimizeHuffman";

inline constexpr DWORD kMinJpegQuality = 1;
inline constexpr DWORD kMaxJpegQuality = 100;

struct EncoderSettings {
    DWORD jpegQuality = 90;     // 1..100
    bool pngInterlace = false;  // Adam7
    // Huffman tables made for each picture: some 4 % smaller files for a
    // second, quick pass over the coded symbols.
    bool jpegOptimizeHuffman = true;
};

// Missing or out-of-range values read as their defaults.
EncoderSettings LoadEncoderSettings();
// False when the key cannot be created or written.
bool SaveEncoderSettings(const EncoderSettings& settings);

}  // namespace pixlode
