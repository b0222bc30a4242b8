#include "registry_clear.h"

#include <windows.h>

#include "registry_keys.h"
#include "shell_registration.h"
#include "unique_handle.h"

namespace shell {

bool ClearRegistry() {
    // What the settings page added to the shell goes too: this is how the
    // program is uninstalled.
    const std::wstring program = shell::ProgramFile();
    bool shellCleared = shell::RemoveSendToShortcut(shell::SendToFolder(), program);
    shellCleared = shell::UnregisterFileTypes() && shellCleared;

    base::UniqueRegKey root;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, nullptr, 0, KEY_WRITE | KEY_READ, root.put()) == ERROR_SUCCESS) {
        // Every sub-key depth-first, then the key itself.
        RegDeleteTreeA(root.get(), TW_REG_MAKER_KEY);
        RegDeleteKeyA(root.get(), TW_REG_MAKER_KEY);
    }
    RegDeleteKeyA(HKEY_CURRENT_USER, TW_REG_CODEC_KEY);
    RegDeleteKeyA(HKEY_CURRENT_USER, TW_REG_MAKER_KEY);

    base::UniqueRegKey left;
    return RegOpenKeyExA(HKEY_CURRENT_USER, TW_REG_MAKER_KEY, 0, KEY_READ, left.put()) != ERROR_SUCCESS &&
           shellCleared;
}

}  // namespace shell
