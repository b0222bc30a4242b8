// What the work of a long operation sees of its progress dialog: one call
// per item begun, which also says whether the user has asked to stop. The
// logic of the operations is written against this, so that tests drive it
// without a window; CProgressOperation is the implementation behind the
// dialog.
#pragma once

namespace operations {

class Progress {
public:
    // Step(text, kCountItem) counts one item and shows text (null: shows
    // nothing new); Step(text, n) with n >= 0 sets the bar's upper bound to
    // n without counting. False once the user has cancelled: the work then
    // stops before its next item.
    static constexpr int kCountItem = -1;
    virtual bool Step(const char* text, int n) = 0;

protected:
    ~Progress() = default;
};

}  // namespace operations
