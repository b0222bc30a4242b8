#pragma once

namespace binding {

// Takes the current directory out of the DLL search order, so that a DLL
// planted in a folder the user browses (a pixlode.dll, say) is never loaded
// by bare name; the program's own folder and the system folders still are.
// Also keeps the system from asking the user about unreadable drives or
// broken DLLs while plug-ins are probed.
void HardenDllSearchPath();

}  // namespace binding
