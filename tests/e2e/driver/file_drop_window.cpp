/*
 * Runs a drop target window on its own thread and records what is dropped on it. The constructor
 * starts the thread and waits until the window is registered or has failed; from then on the
 * thread's message loop lets OLE call Target. Target leaves its results in the owner's drops_ and
 * enters_ under mutex_, where the test's thread collects copies of them. The destructor ends the
 * loop with WM_QUIT and joins the thread.
 */
#include "file_drop_window.h"

#include <ole2.h>
#include <shellapi.h>

#include <future>

namespace e2e {

namespace {

constexpr char kWindowClass[] = "TarnwickTestFileDrop";

std::vector<std::string> NamesOf(HDROP drop) {
    std::vector<std::string> names;
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        char name[MAX_PATH * 2] = {};
        DragQueryFileA(drop, i, name, sizeof name);
        names.push_back(name);
    }
    return names;
}

// The text after the last backslash; code page 932 trail bytes are
// stepped over with the system's own idea of the character boundaries.
std::string FileNamePart(const std::string& path) {
    const char* name = path.c_str();
    for (const char* p = path.c_str(); *p; p = CharNextA(p))
        if (*p == '\\') name = p + 1;
    return name;
}

}  // namespace

// OLE calls these methods on the window's thread, so offered_ needs no lock; what the test's
// thread also touches (onEnter_, enters_, drops_) is used under the owner's mutex_.
class FileDropWindow::Target : public IDropTarget {
public:
    explicit Target(FileDropWindow& owner) : owner_(owner) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IDropTarget) {
            *out = static_cast<IDropTarget*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The target lives as long as the window's thread; the count is not
    // needed to end it.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
        std::function<void()> onEnter;
        {
            // Copied out and called without the lock: the callback may then use Enters, Drops or
            // OnEnter, which take the same non-recursive mutex.
            std::lock_guard<std::mutex> lock(owner_.mutex_);
            onEnter = owner_.onEnter_;
        }
        if (onEnter) onEnter();
        {
            // Counted after the call, so that a test that sees the count
            // sees what the call did.
            std::lock_guard<std::mutex> lock(owner_.mutex_);
            ++owner_.enters_;
        }
        FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        // Kept for DragOver, which is handed no data object to ask again.
        offered_ = data->QueryGetData(&format) == S_OK;
        *effect = Effect(*effect);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
        *effect = Effect(*effect);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
        Received received;
        // On entry the effect holds what the source allows; it is saved here because the answer
        // overwrites it below.
        received.allowedEffects = *effect;
        FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM medium{};
        if (SUCCEEDED(data->GetData(&format, &medium))) {
            received.gotData = medium.tymed == TYMED_HGLOBAL && medium.hGlobal;
            if (received.gotData) received.paths = NamesOf(static_cast<HDROP>(medium.hGlobal));
            // This ends the list's memory, so the names must have been copied out before.
            ReleaseStgMedium(&medium);
        }
        // The files are copied before the drop is recorded, so a test that waits for an entry in
        // Drops does not look into the folder too early. FALSE lets a copy replace a file of the
        // same name.
        for (const std::string& path : received.paths) {
            CopyFileA(path.c_str(), (owner_.folder_ + "\\" + FileNamePart(path)).c_str(), FALSE);
        }
        {
            std::lock_guard<std::mutex> lock(owner_.mutex_);
            owner_.drops_.push_back(std::move(received));
        }
        *effect = owner_.reportedEffect_;
        return S_OK;
    }

private:
    // Only a copy is ever offered: copy and move allowed (1 | 2) gives copy (1), move alone (2)
    // gives none (0).
    DWORD Effect(DWORD allowed) const { return offered_ ? (allowed & DROPEFFECT_COPY) : DROPEFFECT_NONE; }

    FileDropWindow& owner_;
    bool offered_ = false;
};

FileDropWindow::FileDropWindow(std::string folder, RECT screenArea, DWORD reportedEffect)
    : folder_(std::move(folder)), reportedEffect_(reportedEffect) {
    std::promise<void> ready;
    std::future<void> made = ready.get_future();
    thread_ = std::thread([this, screenArea, &ready] {
        // RegisterDragDrop needs OLE initialized on the calling thread, and that thread must go on
        // to pump messages for the drag calls to arrive.
        OleInitialize(nullptr);
        Target target(*this);
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        windowClass.lpszClassName = kWindowClass;
        RegisterClassA(&windowClass);
        HWND window = CreateWindowExA(WS_EX_TOPMOST, kWindowClass, "drop here", WS_POPUP | WS_BORDER | WS_VISIBLE,
                                      screenArea.left, screenArea.top, screenArea.right - screenArea.left,
                                      screenArea.bottom - screenArea.top, nullptr, nullptr, windowClass.hInstance,
                                      nullptr);
        // window_ is set only when both steps worked. Otherwise it stays null, the loop below is
        // skipped and the thread ends by itself.
        if (window && SUCCEEDED(RegisterDragDrop(window, &target))) {
            window_ = window;
        } else if (window) {
            DestroyWindow(window);
        }
        threadId_ = GetCurrentThreadId();
        ready.set_value();
        if (window_) {
            MSG message;
            while (GetMessageA(&message, nullptr, 0, 0) > 0) {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
            // Revoked while the window still exists and before target, a local of this thread,
            // goes out of scope.
            RevokeDragDrop(window_);
            DestroyWindow(window_);
        }
        UnregisterClassA(kWindowClass, windowClass.hInstance);
        OleUninitialize();
    });
    // Past this point window_ and threadId_ are set, so the test's thread reads them without a
    // lock.
    made.wait();
}

FileDropWindow::~FileDropWindow() {
    if (thread_.joinable()) {
        // Posted to the thread, not the window: GetMessageA then returns 0 and the loop ends.
        PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
        thread_.join();
    }
}

std::vector<FileDropWindow::Received> FileDropWindow::Drops() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return drops_;
}

int FileDropWindow::Enters() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return enters_;
}

}  // namespace e2e
