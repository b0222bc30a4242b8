#include "plugin_info.h"

#include <windows.h>

#include <cstring>
#include <iterator>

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

}  // namespace

int CopyPluginInfo(int infono, char* buf, int buflen) {
    if (infono < 0 || infono >= static_cast<int>(std::size(kInfo)) || !buf || buflen <= 0)
        return 0;
    const char* text = kInfo[infono];
    // The texts are literals, compiled to code page 932.
    const size_t length = base::CharBoundaryLength(text, static_cast<size_t>(buflen) - 1);
    std::memcpy(buf, text, length);
    buf[length] = '\0';
    return static_cast<int>(length);
}

}  // namespace pixlode
