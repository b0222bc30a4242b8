// What the settings page's buttons add to the user's shell, and take away
// again: a shortcut in the "送る" menu, and the program under
// "プログラムから開く" for the extensions the plug-ins name. Both are the
// current user's only (the SendTo folder, HKCU\Software\Classes), need no
// administrator, and are made only when the user asks.
//
// The file types take no extension away from the program that opens it
// now: each extension's OpenWithProgids lists the program's class beside
// whatever it lists, and only the class itself holds the command. Removal
// takes that value from every extension that has it, deletes the keys the
// registration created (when nothing else has come into them since) and
// the class, so that the registry is as it was before.
#pragma once

#include <string>
#include <vector>

namespace shell {

// The program's class under HKCU\Software\Classes.
inline constexpr wchar_t kProgramClass[] = L"Oskel.Tarnwick";
// The shortcut's name in the SendTo folder.
inline constexpr wchar_t kSendToShortcutName[] = L"Tarnwick.lnk";

// This program's file, as the shortcut and the command name it.
std::wstring ProgramFile();

// The user's SendTo folder; empty when the shell has none.
std::wstring SendToFolder();
// Whether folder holds the program's shortcut, leading to program.
bool HasSendToShortcut(const std::wstring& folder, const std::wstring& program);
// Makes it (replacing a shortcut of that name); false when it cannot be
// saved.
bool AddSendToShortcut(const std::wstring& folder, const std::wstring& program);
// Deletes it; true when none is left. A shortcut of that name that leads
// elsewhere is another copy's and stays.
bool RemoveSendToShortcut(const std::wstring& folder, const std::wstring& program);

// The extensions of the plug-ins' patterns ("*.zip;*.LZH" gives ".zip"
// and ".lzh"), each once, in the order named. Only plain extensions of
// letters, digits, "_", "-" and "+": a pattern is a plug-in's text, and an
// extension becomes a key name. Programs, scripts and shortcuts are never
// taken, whatever a plug-in claims.
std::vector<std::wstring> RegistrableExtensions(const std::vector<std::string>& patterns);

// Whether the class is there, with this copy's command or another's.
bool AreFileTypesRegistered();
// Registers program for extensions; registering again adds to what is
// there. False when a key cannot be written (what was written stays, for
// UnregisterFileTypes to take away).
bool RegisterFileTypes(const std::vector<std::wstring>& extensions, const std::wstring& program);
// Takes away all that RegisterFileTypes made, for every extension, also
// ones no plug-in names any longer. True when nothing of it is left.
bool UnregisterFileTypes();

}  // namespace shell
