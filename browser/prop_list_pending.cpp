// Commands of the list page whose work lives elsewhere: each runs the
// handler the program plugged in for it (SetCommandHandler), or does
// nothing while there is none.
#include "prop_list.h"

void CPropList::RunPluggedCommand(WORD id) {
    auto handler = m_commandHandlers.find(id);
    if (handler != m_commandHandlers.end() && handler->second) handler->second(*this, id);
}

LRESULT CPropList::OnListBeginDrag(NMHDR*) { return 0; }
void CPropList::OnExtract(WORD, WORD id, HWND) { RunPluggedCommand(id); }
void CPropList::OnConvert(WORD, WORD id, HWND) { RunPluggedCommand(id); }
void CPropList::OnFileInfo(WORD, WORD id, HWND) { RunPluggedCommand(id); }
void CPropList::OnPluginTest(WORD, WORD id, HWND) { RunPluggedCommand(id); }
void CPropList::OnMeasureSpeed(WORD, WORD id, HWND) { RunPluggedCommand(id); }
