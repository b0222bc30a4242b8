// The names that failed in a run, and their text in a box.
#include "failure_list.h"

#include <cstdio>

namespace operations {

// Names go straight to the finished list until a place is held; from then on they queue behind it,
// and settling the front place moves names over up to the next held one. One mutex guards both
// lists.
void FailureList::Add(std::string_view name) {
    std::lock_guard<std::mutex> hold(lock_);
    if (waiting_.empty()) {
        names_.emplace_back(name);
    } else {
        waiting_.push_back({std::string(name), false});
    }
}

size_t FailureList::Hold() {
    std::lock_guard<std::mutex> hold(lock_);
    waiting_.push_back({"", true});
    // Counts every place queued so far, so the number stays good while the front is popped: with 2
    // popped and 3 waiting, the newest is 4.
    return firstWaiting_ + waiting_.size() - 1;
}

void FailureList::Settle(size_t place, std::string_view name) {
    std::lock_guard<std::mutex> hold(lock_);
    // A place already popped wraps the subtraction, and at() throws.
    Waiting& waiting = waiting_.at(place - firstWaiting_);
    waiting.name = name;
    waiting.held = false;
    // With A held, b added and C held, settling A releases A and b and stops at C.
    while (!waiting_.empty() && !waiting_.front().held) {
        if (!waiting_.front().name.empty()) names_.push_back(std::move(waiting_.front().name));
        waiting_.pop_front();
        ++firstWaiting_;
    }
}

bool FailureList::Empty() const { return Count() == 0; }

size_t FailureList::Count() const {
    std::lock_guard<std::mutex> hold(lock_);
    return names_.size();
}

std::vector<std::string> FailureList::Names() const {
    std::lock_guard<std::mutex> hold(lock_);
    return names_;
}

// Formats a copy, so the lock is not held meanwhile.
std::string FailureList::Text() const { return ListText(Names()); }

std::string ListText(const std::vector<std::string>& names) {
    std::string text;
    for (size_t i = 0; i < names.size() && i < kShownNames; ++i) {
        text += names[i];
        text += '\n';
    }
    // 35 names give 30 lines and a rest of 5.
    if (names.size() > kShownNames) {
        char rest[48];
        std::snprintf(rest, sizeof rest, "ほか %u 件\n", static_cast<unsigned>(names.size() - kShownNames));
        text += rest;
    }
    return text;
}

}  // namespace operations
