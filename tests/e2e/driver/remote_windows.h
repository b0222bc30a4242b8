// Looking at and working the windows of another process from the outside,
// as a person at the desktop would. Everything that waits has a timeout, so
// a program that stops answering fails a test instead of hanging it.
//
// Messages to another process: the system copies the text of WM_GETTEXT,
// WM_SETTEXT and LB_GETTEXT across, because it knows what their pointers
// point at. It copies nothing for the messages of the common controls
// (LVM_..., HDM_...): those pointers must point into the other process's
// memory (see list_view_remote.h).
//
// (Named remote_windows.h: a windows.h here would stand in for the
// system's <windows.h> in every file of the folder.)
#pragma once

#include <windows.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace e2e {

// How long a wait of the driver lasts when the caller does not say.
inline constexpr DWORD kDefaultTimeout = 10000;

// Asks `done` every few milliseconds until it says true (then true) or the
// time is up (then false).
bool WaitUntil(const std::function<bool()>& done, DWORD timeout = kDefaultTimeout);

// SendMessage that gives up after `timeout`; false when the window is gone
// or its thread did not answer in time.
bool SendWithTimeout(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result = nullptr,
                     DWORD timeout = kDefaultTimeout);

// Returns once the window's thread has taken the messages sent to it before
// (a WM_NULL round trip). Sent messages overtake posted ones and input, so
// this says nothing about those: wait for their visible effect instead.
bool Synchronize(HWND window, DWORD timeout = kDefaultTimeout);

// Top-level windows whose thread belongs to the process, hidden ones too.
std::vector<HWND> TopLevelWindowsOf(DWORD processId);
// The visible ones among them of the window class `className`.
std::vector<HWND> VisibleWindowsOfClass(DWORD processId, const std::string& className);

std::string ClassNameOf(HWND window);
// The text the window itself reports (WM_GETTEXT): for an edit control its
// current contents, which GetWindowText of another process's window would
// not give.
std::string TextOf(HWND window);
bool SetTextOf(HWND window, const std::string& text);

// Buttons. Click posts BM_CLICK: a click that opens a modal dialog does not
// return until that dialog ends, so sending it would block the test. A
// disabled button cannot be clicked.
bool Click(HWND button);
bool IsChecked(HWND button);
// Clicks a check box or radio button when its state differs, and waits
// until the button shows the wanted state.
bool SetChecked(HWND button, bool checked, DWORD timeout = kDefaultTimeout);

// The strings of a list box (LB_GETTEXT) and of a combo box's list
// (CB_GETLBTEXT), and the index of the combo box's selected item (-1 for
// none or no answer).
std::vector<std::string> ListBoxItems(HWND listBox);
std::vector<std::string> ComboBoxItems(HWND comboBox);
int ComboBoxSelection(HWND comboBox);

// Makes the window the foreground window (so that keyboard input goes to
// its thread) and waits until it is.
bool BringToFront(HWND window, DWORD timeout = kDefaultTimeout);

// Presses the virtual keys as one chord, for example {VK_CONTROL, 'A'}:
// down in the given order, up in the reverse order. The keys are real
// input (SendInput) to the foreground thread, brought there first, so they
// pass through the program's message loop and its accelerator table and
// the program sees the modifier keys down (GetKeyState), which a posted
// WM_KEYDOWN would not give it.
bool PressKeys(HWND window, std::initializer_list<WORD> keys);

// Moves the mouse pointer to the point of the screen, by real input.
bool MovePointer(POINT screenPoint);

// A double click of the left mouse button at `point` of the window's client
// area: real input, the pointer moved there first, after the window's
// top-level window has been brought to the front. The window gets the
// button messages and the double-click message a person's double click
// gives, and its parent the notifications that follow from them. False when
// the pointer did not settle there in time. (Under Wine a pointer moved off
// the program's windows onto the bare desktop was seen to stick there; the
// cases only ever move it within the program's windows.)
bool DoubleClick(HWND window, POINT point);
// The same at a point of the screen, bringing no window to the front: what
// a double click does on whatever window is there, enabled or not.
bool DoubleClickAt(POINT screenPoint);


// The window's DPI as its own process sees it: GetDpiForWindow called on a
// thread started in that process (user32 lies at the same address in every
// process of the session). Asked from here, Wine 8 answers with the asking
// process's DPI instead. 0 when it cannot be asked.
UINT WindowDpiInItsProcess(HANDLE process, HWND window);

}  // namespace e2e
