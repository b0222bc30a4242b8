// A recently-used list bound to a submenu and kept in the registry: the
// recent files and the recent folders of the "ファイル(&F)" menu.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace core {

class RecentList {
public:
    struct Kind {
        UINT firstCommand;
        int smallestMaximum;
        int largestMaximum;
        const char* subKey;
        int lastValueCleared;  // WriteToRegistry deletes "Document%i" up to this n
    };
    static const Kind kFiles;    // 57616.., 2 to 16, "Recent Document List"
    static const Kind kFolders;  // 32790.., 2 to 9, "RecentFolderList"

    explicit RecentList(const Kind& kind) : kind_(kind) {}

    // Remembers the submenu holding the item with the first command, takes
    // that item's text as the text shown while the list is empty, and sets
    // the maximum.
    void Bind(HMENU menu, int maximum);
    // Reads "DocumentCount" and the entries below key\subKey; when the key
    // or the count is missing nothing changes.
    void ReadFromRegistry(const char* key);
    void WriteToRegistry(const char* key) const;

    // Makes path the newest entry (an entry equal but for letter case goes).
    void AddToList(const std::string& path);
    // The entry of a menu command; false outside the list.
    bool GetFromList(UINT command, std::string& path) const;
    void RemoveFromList(UINT command);

    int Maximum() const { return maximum_; }
    void SetMaximum(int maximum);
    // Entries, oldest first.
    const std::vector<std::string>& Entries() const { return entries_; }
    UINT FirstCommand() const { return kind_.firstCommand; }

private:
    // Index into entries_ of a command; -1 outside the list.
    int IndexOf(UINT command) const;
    void RebuildMenu();

    Kind kind_;
    HMENU menu_ = nullptr;
    int maximum_ = 2;
    std::string emptyText_ = "(empty)";
    std::vector<std::string> entries_;
};

}  // namespace core
