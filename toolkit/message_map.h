// Message maps: a class routes window messages to named member functions
// through a small table of rows, tested top to bottom. A class declares its
// table in a static member function, so that the handlers it names may be
// declared anywhere in the class:
//
//   class CPropList : public tk::CPropertyPageImpl<CPropList> {
//   public:
//       static tk::MessageMap<CPropList> GetMessageMap() {
//           using Row = tk::MessageRow<CPropList>;
//           static const Row rows[] = {
//               Row::Message(WM_INITDIALOG, &CPropList::OnInitDialog),
//               Row::Notify(1001, LVN_KEYDOWN, &CPropList::OnListKeyDown),
//               Row::NotifyCode(NM_DBLCLK, &CPropList::OnDoubleClick),
//               Row::Command(32784, &CPropList::OnOpen),
//               Row::CommandRange(57616, 57631, &CPropList::OnRecentFile),
//           };
//           return rows;
//       }
//       LRESULT OnInitDialog(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
//       LRESULT OnListKeyDown(NMHDR* header);
//       ...
//   };
//
// Handlers:
//   message       LRESULT OnX(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled)
//                 `handled` comes in true; set it false to let the message go on
//                 to the next rows and then to the default processing.
//   command       void OnX(WORD code, WORD id, HWND control)
//                 from WM_COMMAND: code is the notification code (0 for a menu,
//                 1 for an accelerator), control the sending control or null.
//   notification  LRESULT OnX(NMHDR* header)
//                 from WM_NOTIFY; the result is the notification's answer.
//
// A Chain<Base>() row hands the message to Base's own map (Base must declare
// one); whatever no row takes goes to the default processing of the kind of
// window (DefWindowProc, the dialog manager, or the procedure of a
// subclassed window). In dialogs and property pages the layer stores the
// result where the dialog manager expects it (DWLP_MSGRESULT), so handlers
// simply return it.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <span>

namespace tk {

template <typename T>
class MessageRow;

template <typename T>
using MessageMap = std::span<const MessageRow<T>>;

// Routes one message through `map` on `self`; true when a row handled it,
// with its result in `result`.
template <typename T>
bool RouteMessage(T& self, MessageMap<T> map, UINT msg, WPARAM wParam, LPARAM lParam,
                  LRESULT& result);

template <typename T>
class MessageRow {
public:
    using MessageHandler = LRESULT (T::*)(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
    using CommandHandler = void (T::*)(WORD code, WORD id, HWND control);
    using NotifyHandler = LRESULT (T::*)(NMHDR* header);
    using ChainFunction = bool (*)(T& self, UINT msg, WPARAM wParam, LPARAM lParam,
                                   LRESULT& result);

    // A window message.
    static constexpr MessageRow Message(UINT msg, MessageHandler handler) {
        MessageRow row(Kind::Message, msg, msg);
        row.message_ = handler;
        return row;
    }
    // WM_COMMAND with this id, whatever its notification code.
    static constexpr MessageRow Command(UINT id, CommandHandler handler) {
        return CommandRange(id, id, handler);
    }
    // WM_COMMAND with this id and notification code (e.g. LBN_SELCHANGE).
    static constexpr MessageRow Command(UINT id, WORD code, CommandHandler handler) {
        MessageRow row(Kind::CommandWithCode, id, id);
        row.code_ = code;
        row.command_ = handler;
        return row;
    }
    // WM_COMMAND with an id from first to last, both included.
    static constexpr MessageRow CommandRange(UINT first, UINT last, CommandHandler handler) {
        MessageRow row(Kind::Command, first, last);
        row.command_ = handler;
        return row;
    }
    // WM_NOTIFY from the control with this id and this notification code.
    static constexpr MessageRow Notify(UINT idFrom, UINT code, NotifyHandler handler) {
        MessageRow row(Kind::Notify, idFrom, idFrom);
        row.code_ = code;
        row.notify_ = handler;
        return row;
    }
    // WM_NOTIFY with this code, from any control.
    static constexpr MessageRow NotifyCode(UINT code, NotifyHandler handler) {
        MessageRow row(Kind::NotifyCode, 0, 0);
        row.code_ = code;
        row.notify_ = handler;
        return row;
    }
    // Base's map, at this place in the table.
    template <typename Base>
    static constexpr MessageRow Chain() {
        MessageRow row(Kind::Chain, 0, 0);
        row.chain_ = [](T& self, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
            return RouteMessage<Base>(static_cast<Base&>(self), Base::GetMessageMap(), msg,
                                      wParam, lParam, result);
        };
        return row;
    }

    bool Route(T& self, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) const {
        switch (kind_) {
        case Kind::Message:
            if (msg == first_) {
                bool handled = true;
                LRESULT value = (self.*message_)(msg, wParam, lParam, handled);
                if (handled) result = value;
                return handled;
            }
            return false;
        case Kind::Command:
        case Kind::CommandWithCode:
            if (msg == WM_COMMAND && LOWORD(wParam) >= first_ && LOWORD(wParam) <= last_ &&
                (kind_ == Kind::Command || HIWORD(wParam) == code_)) {
                (self.*command_)(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam));
                result = 0;
                return true;
            }
            return false;
        case Kind::Notify:
        case Kind::NotifyCode:
            if (msg == WM_NOTIFY && lParam) {
                auto* header = reinterpret_cast<NMHDR*>(lParam);
                if (header->code == code_ && (kind_ == Kind::NotifyCode || header->idFrom == first_)) {
                    result = (self.*notify_)(header);
                    return true;
                }
            }
            return false;
        case Kind::Chain:
            return chain_(self, msg, wParam, lParam, result);
        }
        return false;
    }

private:
    enum class Kind { Message, Command, CommandWithCode, Notify, NotifyCode, Chain };

    constexpr MessageRow(Kind kind, UINT first, UINT last) : kind_(kind), first_(first), last_(last) {}

    Kind kind_;
    UINT first_;  // message, command id, or the control id of a notification
    UINT last_;   // last command id of a range
    UINT code_ = 0;
    MessageHandler message_ = nullptr;
    CommandHandler command_ = nullptr;
    NotifyHandler notify_ = nullptr;
    ChainFunction chain_ = nullptr;
};

template <typename T>
bool RouteMessage(T& self, MessageMap<T> map, UINT msg, WPARAM wParam, LPARAM lParam,
                  LRESULT& result) {
    for (const MessageRow<T>& row : map) {
        if (row.Route(self, msg, wParam, lParam, result)) return true;
    }
    return false;
}

}  // namespace tk
