/*
 * Measures a control's text with a given font and compares it with the room the control has for
 * it. TextOverflow reads text, size, class and style from the window itself, then picks the room
 * by the kind of control; Measure lays the text out without drawing. OverflowingTexts runs this
 * over a dialog's children. The font must be made for the same DPI as the control, as DialogFont
 * does, or the two sides of the comparison do not match.
 */
#include "text_fit.h"

namespace testing_support {
namespace {

// MulDiv rounds to the nearest pixel: 6 at 144 DPI gives 9.
int Scale(int pixelsAt96, UINT dpi) { return MulDiv(pixelsAt96, static_cast<int>(dpi), 96); }

std::string Text(HWND window) {
    char text[1024] = {};
    // WM_GETTEXT: the system copies the text across from another process.
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000,
                        nullptr);
    return text;
}

std::string ClassName(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

// The text's size as DrawText lays it out in width (0: one line).
SIZE Measure(HFONT font, const std::string& text, int width) {
    // A memory DC will do, because DT_CALCRECT only works out the rectangle. The old font is
    // selected back before the DC goes, so the caller can still delete its own.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    RECT rect = {0, 0, width > 0 ? width : 32767, 0};
    DrawTextA(dc, text.c_str(), -1, &rect, DT_CALCRECT | (width > 0 ? DT_WORDBREAK : DT_SINGLELINE));
    SelectObject(dc, old);
    DeleteDC(dc);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

}  // namespace

std::string TextOverflow(HWND control, HFONT font, UINT dpi) {
    const std::string text = Text(control);
    if (text.empty()) return {};
    RECT client = {};
    GetClientRect(control, &client);
    // A client rectangle starts at 0,0, so right and bottom are its width and height.
    const int width = client.right, height = client.bottom;
    const std::string kind = ClassName(control);
    const LONG style = GetWindowLongA(control, GWL_STYLE);
    // Text 80 pixels wide in a room of 71 is reported as 9 px over; an exact fit gives an empty
    // string.
    auto over = [&](const char* what, int needed, int room) {
        return needed <= room ? std::string() : "\"" + text + "\" " + what + " by " + std::to_string(needed - room) +
                                                     " px";
    };
    if (lstrcmpiA(kind.c_str(), "Button") == 0) {
        // Button types are numbers in the low bits, not separate flags, so they are masked out and
        // compared whole.
        const LONG type = style & BS_TYPEMASK;
        const int single = Measure(font, text, 0).cx;
        switch (type) {
        case BS_PUSHBUTTON:
        case BS_DEFPUSHBUTTON:
            // The 6 pixels are for both sides together: a button 75 wide at 96 DPI leaves 69 for
            // the text.
            return over("is wider than its button", single, width - Scale(6, dpi));
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            // The box, 13 pixels at 96 DPI, and the gap after it.
            return over("is wider than the room beside its box", single, width - Scale(13 + 4, dpi));
        case BS_GROUPBOX:
            return over("is wider than its group box's top", single, width - Scale(16, dpi));
        default:
            return {};
        }
    }
    if (lstrcmpiA(kind.c_str(), "Static") == 0) {
        const LONG type = style & SS_TYPEMASK;
        // Icons, frames and statics that do not wrap their text are passed over.
        if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT) return {};
        const SIZE wrapped = Measure(font, text, width);
        return over("wraps taller than its static", wrapped.cy, height);
    }
    return {};
}

std::vector<std::string> OverflowingTexts(HWND dialog, HFONT font, UINT dpi) {
    std::vector<std::string> found;
    // Walks direct children only, hidden ones included.
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        std::string overflow = TextOverflow(child, font, dpi);
        if (!overflow.empty()) found.push_back("control " + std::to_string(GetDlgCtrlID(child)) + ": " + overflow);
    }
    return found;
}

HFONT DialogFont(UINT dpi) {
    LOGFONTA font = {};
    // A negative height asks for the character height without internal leading. A point is 1/72
    // inch, so 9 points at 96 DPI give -12.
    font.lfHeight = -MulDiv(9, static_cast<int>(dpi), 72);
    font.lfCharSet = DEFAULT_CHARSET;
    lstrcpyA(font.lfFaceName, "MS UI Gothic");
    return CreateFontIndirectA(&font);
}

}  // namespace testing_support
