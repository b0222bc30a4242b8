#include "plugin_info.h"

#include <windows.h>

#include <cstring>
#include <iterator>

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

}  // namespace

int CopyPluginInfo(int infono, char* buf, int buflen) {
    if (infono < 0 || infono >= static_cast<int>(std::size(kInfo)) || !buf || buflen <= 0)
        return 0;
    const char* text = kInfo[infono];
    const size_t room = static_cast<size_t>(buflen) - 1;
    size_t length = 0;
    while (text[length]) {
        const size_t step =
            IsDBCSLeadByteEx(kTextCodePage, static_cast<BYTE>(text[length])) && text[length + 1]
                ? 2
                : 1;
        if (length + step > room) break;
        length += step;
    }
    std::memcpy(buf, text, length);
    buf[length] = '\0';
    return static_cast<int>(length);
}

}  // namespace pixlode
