// The names of the entries or files that an operation could not fetch,
// decode, write or extract, shown together at the end of its run. Names are
// kept as the plug-in or the file system gave them. Add may be called from
// several threads at once.
#pragma once

#include <windows.h>

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace operations {

class FailureList {
public:
    void Add(std::string_view name);
    bool Empty() const;
    size_t Count() const;
    std::vector<std::string> Names() const;

    // Each name followed by a line feed; after kShownNames names, one line
    // "ほか N 件" for the rest, so the box stays on the screen.
    std::string Text() const;
    static constexpr size_t kShownNames = 30;

    // A box owned by owner, caption the operation's complaint ("展開できない"),
    // information icon; nothing when the list is empty.
    void Show(HWND owner, const char* caption) const;

private:
    mutable std::mutex lock_;
    std::vector<std::string> names_;
};

}  // namespace operations
