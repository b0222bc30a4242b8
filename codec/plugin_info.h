// What pixlode.dll tells a host about itself: GetPluginInfo's texts and the
// about box. Texts are code page 932.
#pragma once

namespace pixlode {

inline constexpr char kAboutCaption[] = "Pixlode について";
inline constexpr char kAboutText[] =
    "Pixlode 1.0\r\n"
    "画像コーデック: BMP, PNG, JPEG, GIF, TIFF の読み込みと\r\n"
    "BMP, PNG, JPEG の書き出し";

// GetPluginInfo: copies item infono into buf (at most buflen - 1 bytes and
// a terminating zero, never half a double-byte character) and returns the
// bytes copied; 0 when there is no such item or no room.
int CopyPluginInfo(int infono, char* buf, int buflen);
// GetPluginInfoW: the same texts in UTF-16, buflen and the result counting
// UTF-16 units.
int CopyPluginInfo(int infono, wchar_t* buf, int buflen);

}  // namespace pixlode
