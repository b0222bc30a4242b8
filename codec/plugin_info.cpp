#include "plugin_info.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <string>

#include "code_page_932.h"

namespace pixlode {
namespace {

// Type, description, then one file pattern and description per format the
// decoder reads.
constexpr const char* kInfo[] = {
    "00IN",
    "Pixlode 1.0 画像コーデック (BMP/PNG/JPEG/GIF/TIFF)",
    "*.bmp;*.dib",
    "BMP",
    "*.png",
    "PNG",
    "*.jpg;*.jpeg;*.jpe;*.jfif",
    "JPEG",
    "*.gif",
    "GIF",
    "*.tif;*.tiff",
    "TIFF",
};

constexpr UINT kTextCodePage = 932;  // the literals are compiled to it

bool ValidRequest(int infono, const void* buf, int buflen) {
    return infono >= 0 && infono < static_cast<int>(std::size(kInfo)) && buf && buflen > 0;
}

}  // namespace

int CopyPluginInfo(int infono, char* buf, int buflen) {
    if (!ValidRequest(infono, buf, buflen)) return 0;
    const char* text = kInfo[infono];
    // The texts are literals, compiled to code page 932.
    const size_t length = base::CharBoundaryLength(text, static_cast<size_t>(buflen) - 1);
    std::memcpy(buf, text, length);
    buf[length] = '\0';
    return static_cast<int>(length);
}

int CopyPluginInfo(int infono, wchar_t* buf, int buflen) {
    if (!ValidRequest(infono, buf, buflen)) return 0;
    const char* text = kInfo[infono];
    const int needed = MultiByteToWideChar(kTextCodePage, 0, text, -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(needed > 0 ? needed : 1), L'\0');
    MultiByteToWideChar(kTextCodePage, 0, text, -1, wide.data(), needed);
    wide.resize(std::wcslen(wide.c_str()));
    // Code page 932 has no characters beyond the first plane: no unit cut
    // off here is half of a pair.
    const size_t length = std::min(wide.size(), static_cast<size_t>(buflen) - 1);
    std::wmemcpy(buf, wide.data(), length);
    buf[length] = L'\0';
    return static_cast<int>(length);
}

}  // namespace pixlode
