// The names of the entries or files that an operation could not fetch,
// decode, write or extract, shown together at the end of its run. Names are
// kept as the plug-in or the file system gave them. Add may be called from
// several threads at once. A name known only later (a picture written on
// another thread) has its place held, so that the list keeps the order in
// which the items were taken.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace operations {

class FailureList {
public:
    void Add(std::string_view name);
    // Holds a place for a name known later; names added after it stay
    // after it, and are counted once every place before them is settled.
    size_t Hold();
    // The held place gets name, or nothing when name is empty.
    void Settle(size_t place, std::string_view name);
    bool Empty() const;
    size_t Count() const;
    std::vector<std::string> Names() const;

    // The names as a box shows them (ListText).
    std::string Text() const;

private:
    struct Waiting {
        std::string name;
        bool held = false;
    };
    mutable std::mutex lock_;
    std::vector<std::string> names_;
    std::deque<Waiting> waiting_;  // from the first held place on
    size_t firstWaiting_ = 0;      // the place of waiting_.front()
};

// Each name followed by a line feed; after kShownNames names, one line
// "ほか N 件" for the rest, so the box stays on the screen.
std::string ListText(const std::vector<std::string>& names);
inline constexpr size_t kShownNames = 30;

}  // namespace operations
