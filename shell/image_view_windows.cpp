#include "image_view_windows.h"

#include <windows.h>

#include <cstring>

#include "image_view_class.h"

namespace shell {

namespace {

BOOL CALLBACK CloseIfImageView(HWND window, LPARAM) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    if (std::strcmp(name, kImageViewClassName) == 0) {
        // Another copy's view may belong to a program that does not answer:
        // do not wait for it for ever.
        DWORD_PTR result = 0;
        SendMessageTimeoutA(window, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, 5000, &result);
    }
    return TRUE;
}

}  // namespace

void CloseAllImageViews() { EnumWindows(&CloseIfImageView, 0); }

}  // namespace shell
