#include "recent_list.h"

#include <algorithm>
#include <cstdio>

#include "mbcs.h"
#include "unique_handle.h"

namespace core {
namespace {

std::string ValueName(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "Document%i", n);
    return name;
}

// A path as a menu shows it: "&" marks the next letter as the item's
// mnemonic, so a path's own "&" is doubled. (0x26 is never the trail byte
// of a double-byte character.)
std::string MenuText(const std::string& path) {
    std::string text;
    for (char c : path) {
        text += c;
        if (c == '&') text += '&';
    }
    return text;
}

}  // namespace

const RecentList::Kind RecentList::kFiles = {57616, 2, 16, "Recent Document List", 15};
const RecentList::Kind RecentList::kFolders = {32790, 2, 9, "RecentFolderList", 8};

void RecentList::SetMaximum(int maximum) {
    // Entries beyond a lowered maximum stay until the next AddToList drops them.
    maximum_ = std::clamp(maximum, kind_.smallestMaximum, kind_.largestMaximum);
}

void RecentList::Bind(HMENU menu, int maximum) {
    menu_ = menu;
    char text[260] = {};
    // Must be read before the first rebuild, which replaces this item.
    if (menu && GetMenuStringA(menu, kind_.firstCommand, text, sizeof text, MF_BYCOMMAND) > 0) {
        emptyText_ = text;
    } else {
        emptyText_ = "(empty)";
    }
    SetMaximum(maximum);
}

int RecentList::IndexOf(UINT command) const {
    // Commands count from the newest, entries_ from the oldest. With 3 recent files, 57616 gives
    // index 2 and 57618 index 0; 57619 gives -1.
    int fromNewest = static_cast<int>(command) - static_cast<int>(kind_.firstCommand);
    int count = static_cast<int>(entries_.size());
    if (fromNewest < 0 || fromNewest >= count) return -1;
    return count - fromNewest - 1;
}

bool RecentList::GetFromList(UINT command, std::string& path) const {
    int i = IndexOf(command);
    if (i < 0) return false;
    path = entries_[i];
    return true;
}

void RecentList::RemoveFromList(UINT command) {
    int i = IndexOf(command);
    if (i < 0) return;
    entries_.erase(entries_.begin() + i);
    RebuildMenu();
}

void RecentList::AddToList(const std::string& path) {
    std::string entry(CutAtCharBoundary(path, kLongestPath));
    // Removing the equal entry before trimming keeps a path that is added again from pushing out
    // another one.
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [&](const std::string& e) { return lstrcmpiA(e.c_str(), entry.c_str()) == 0; }),
                   entries_.end());
    while (!entries_.empty() && static_cast<int>(entries_.size()) >= maximum_) entries_.erase(entries_.begin());
    entries_.push_back(std::move(entry));
    RebuildMenu();
}

void RecentList::ReadFromRegistry(const char* key) {
    base::UniqueRegKey app, sub;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, app.put()) != ERROR_SUCCESS) return;
    if (RegOpenKeyExA(app.get(), kind_.subKey, 0, KEY_READ, sub.put()) != ERROR_SUCCESS) return;
    DWORD count = 0, type = 0, size = sizeof count;
    if (RegQueryValueExA(sub.get(), "DocumentCount", nullptr, &type, reinterpret_cast<BYTE*>(&count), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD) {
        return;
    }
    // Capped first, as a DWORD above 0x7FFFFFFF would turn negative and clamp to the smallest
    // maximum instead of the largest.
    SetMaximum(static_cast<int>(std::min<DWORD>(count, 0x7FFFFFFF)));
    entries_.clear();
    // Downwards, so that Document1, the newest, is appended last; missing numbers are skipped and
    // leave no gap in entries_.
    for (int n = maximum_; n >= 1; --n) {
        char value[261] = {};
        // One byte less than the buffer, so a value stored without its terminating zero still ends
        // in one.
        DWORD valueSize = 260;
        if (RegQueryValueExA(sub.get(), ValueName(n).c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value),
                             &valueSize) != ERROR_SUCCESS ||
            type != REG_SZ) {
            continue;
        }
        entries_.emplace_back(CutAtCharBoundary(value, kLongestPath));
    }
    RebuildMenu();
}

void RecentList::WriteToRegistry(const char* key) const {
    base::UniqueRegKey app, sub;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, app.put(), nullptr) !=
        ERROR_SUCCESS) {
        return;
    }
    if (RegCreateKeyExA(app.get(), kind_.subKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, sub.put(), nullptr) !=
        ERROR_SUCCESS) {
        return;
    }
    // The maximum is stored, not the number of entries; ReadFromRegistry takes it as both the
    // limit and the highest number to look for.
    DWORD count = static_cast<DWORD>(maximum_);
    RegSetValueExA(sub.get(), "DocumentCount", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), sizeof count);
    int entries = static_cast<int>(entries_.size());
    for (int n = entries; n >= 1; --n) {
        const std::string& path = entries_[entries - n];  // n = 1 is the newest
        RegSetValueExA(sub.get(), ValueName(n).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                       static_cast<DWORD>(path.size() + 1));
    }
    // Numbers above the current count would be read back as entries. With 5 recent files,
    // Document6 to Document15 are deleted.
    for (int n = entries + 1; n <= kind_.lastValueCleared; ++n) RegDeleteValueA(sub.get(), ValueName(n).c_str());
}

void RecentList::RebuildMenu() {
    if (!menu_) return;
    int position = -1;
    for (int i = 0, n = GetMenuItemCount(menu_); i < n; ++i) {
        if (GetMenuItemID(menu_, i) == kind_.firstCommand) {
            position = i;
            break;
        }
    }
    if (position < 0) return;

    // The item of the first command stays as the place marker; for the files, 57617 to 57631 go.
    for (int i = 1; i < kind_.largestMaximum; ++i) DeleteMenu(menu_, kind_.firstCommand + i, MF_BYCOMMAND);

    // New items go in before the marker, and the first of them shares its id, so the marker is
    // deleted by position: with 3 entries inserted at position 4, that is 7.
    int inserted = 0;
    if (entries_.empty()) {
        InsertMenuA(menu_, position, MF_BYPOSITION | MF_STRING | MF_GRAYED, kind_.firstCommand, emptyText_.c_str());
        inserted = 1;
    } else {
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it, ++inserted) {
            std::string text = "&" + std::to_string(inserted + 1) + " " + MenuText(*it);
            InsertMenuA(menu_, position + inserted, MF_BYPOSITION | MF_STRING, kind_.firstCommand + inserted,
                        text.c_str());
        }
    }
    // The old first item now follows the new ones.
    DeleteMenu(menu_, position + inserted, MF_BYPOSITION);
}

}  // namespace core
