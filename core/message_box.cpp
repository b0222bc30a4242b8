#include "message_box.h"

#include <atomic>

namespace core {
namespace {

int NoBox(HWND, const char*, const char*, UINT) { return 0; }

// Boxes are also raised from an operation's worker thread.
std::atomic<MessageBoxHandler> g_handler{&NoBox};

}  // namespace

int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    return g_handler.load()(owner, text, caption, type);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    return g_handler.exchange(handler ? handler : &NoBox);
}

}  // namespace core
