// A window of the test process that takes dropped files by OLE drag and
// drop as a file window of the system does: at the drop it asks the data
// object for the standard file list (CF_HDROP) and copies every file named
// into its folder under the file's own name, before its drop handling
// returns (a source may delete its files right after). It runs on a thread
// of its own, so that it answers the drag loop of another process while
// the test's thread moves the mouse.
#pragma once

#include <windows.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

class FileDropWindow {
public:
    // A top-level window at `screenArea` that copies into `folder` and
    // answers each drop with `reportedEffect` (a receiver may report a
    // move where only a copy was allowed).
    FileDropWindow(std::string folder, RECT screenArea, DWORD reportedEffect = DROPEFFECT_COPY);
    ~FileDropWindow();
    FileDropWindow(const FileDropWindow&) = delete;
    FileDropWindow& operator=(const FileDropWindow&) = delete;

    // False when the window or its drop target could not be made.
    bool IsUsable() const { return window_ != nullptr; }
    HWND Handle() const { return window_; }

    // What each drop gave: the paths of its file list (several requests
    // for the list in one drop each add their own paths, as a receiver
    // that asks twice would see them).
    struct Received {
        std::vector<std::string> paths;
        bool gotData = false;  // GetData answered with a file list
        DWORD allowedEffects = 0;
    };
    std::vector<Received> Drops() const;
    // How often a drag entered the window.
    int Enters() const;
    // Called on the window's thread when a drag enters it, before anything
    // is asked of the data object: to look at the source's state while its
    // drag runs. Set it before the drag.
    void OnEnter(std::function<void()> call) {
        std::lock_guard<std::mutex> lock(mutex_);
        onEnter_ = std::move(call);
    }

private:
    class Target;
    void Run(RECT screenArea);

    std::string folder_;
    DWORD reportedEffect_;
    HWND window_ = nullptr;
    DWORD threadId_ = 0;
    mutable std::mutex mutex_;
    std::vector<Received> drops_;
    int enters_ = 0;
    std::function<void()> onEnter_;
    std::thread thread_;
};

}  // namespace e2e
