#include "controls.h"

namespace tk {

std::string CListViewCtrl::GetItemText(int index, int subItem) const {
    // The control copies at most the buffer's size and returns the length it
    // copied; a result that fills the buffer may have been cut, so try again
    // with a larger one.
    std::string text(260, '\0');
    for (;;) {
        LVITEMA item = {};
        item.iSubItem = subItem;
        item.pszText = text.data();
        item.cchTextMax = static_cast<int>(text.size());
        auto length = static_cast<size_t>(
            SendMessage(LVM_GETITEMTEXTA, index, reinterpret_cast<LPARAM>(&item)));
        if (length + 1 < text.size() || text.size() >= 65536) {
            text.resize(length < text.size() ? length : text.size() - 1);
            return text;
        }
        text.resize(text.size() * 4);
    }
}

std::string CListBox::GetText(int index) const {
    LRESULT length = SendMessage(LB_GETTEXTLEN, index);
    if (length == LB_ERR) return {};
    std::string text(static_cast<size_t>(length) + 1, '\0');
    LRESULT copied = SendMessage(LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
    text.resize(copied == LB_ERR ? 0 : static_cast<size_t>(copied));
    return text;
}

}  // namespace tk
