// CWindowImpl<T>: a window of a class of its own, whose messages go through
// T's message map (message_map.h) and then to DefWindowProc.
//
//   class CImageView : public tk::CWindowImpl<CImageView> {
//   public:
//       static tk::WindowClassTraits GetWndClassTraits() {
//           return {"ImageView_1740857", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS,
//                   reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), IDC_ARROW};
//       }
//       static tk::MessageMap<CImageView> GetMessageMap();
//       void OnFinalMessage(HWND) override { delete this; }
//   };
//
// The window class is registered once, on the first Create of any T object,
// with the program's instance; its window procedure is the layer's entry,
// which takes the object from the creation parameters.
#pragma once

#include <windows.h>

#include "app_module.h"
#include "message_map.h"
#include "message_target.h"

namespace tk {

struct WindowClassTraits {
    const char* className;
    UINT style;          // CS_ flags
    HBRUSH background;   // a brush, or a system colour + 1
    LPCSTR cursor;       // a system cursor id such as IDC_ARROW, or null
};

class CWindowImplBase : public CMessageTarget {
protected:
    // Registers the class; 0 on failure (also when the name is taken).
    static ATOM RegisterWindowClass(const WindowClassTraits& traits);
    HWND CreateOfClass(ATOM windowClass, HWND parent, const RECT* rect, const char* name,
                       DWORD style, DWORD exStyle);

private:
    static LRESULT CALLBACK WindowProcEntry(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
};

template <typename T>
class CWindowImpl : public CMessageMapRouting<T, CWindowImplBase> {
public:
    // rect null: position and size chosen by the system (CW_USEDEFAULT).
    // Returns the window, or null when the class or the window could not be
    // made.
    HWND Create(HWND parent, const RECT* rect, const char* name, DWORD style, DWORD exStyle = 0) {
        static const ATOM windowClass = CWindowImplBase::RegisterWindowClass(T::GetWndClassTraits());
        return this->CreateOfClass(windowClass, parent, rect, name, style, exStyle);
    }
};

}  // namespace tk
