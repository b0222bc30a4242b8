// Commands of the list page whose operations are still to come: each one
// checks nothing and does nothing yet.
#include "prop_list.h"

LRESULT CPropList::OnListBeginDrag(NMHDR*) { return 0; }
void CPropList::OnExtract(WORD, WORD, HWND) {}
void CPropList::OnConvert(WORD, WORD, HWND) {}
void CPropList::OnFileInfo(WORD, WORD, HWND) {}
void CPropList::OnPluginTest(WORD, WORD, HWND) {}
void CPropList::OnMeasureSpeed(WORD, WORD, HWND) {}
