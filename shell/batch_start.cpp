/*
 * Carries out a batch start and turns its result into an exit code. RunBatch narrows the given
 * paths and sets aside those it cannot use, then CCommandLineBatch converts the rest in order and
 * collects one outcome per item it reached. The outcomes are shown and counted only after Execute
 * returns. Messages are redirected for the whole of RunBatch, so the redirection has to be set up
 * before anything can be told.
 */
#include "batch_start.h"

#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

#include "app_context.h"
#include "batch_conversion.h"
#include "mbcs.h"
#include "message_box.h"
#include "plugin_wait_dlg.h"
#include "progress_operation.h"

namespace shell {
namespace {

constexpr char kUsage[] =
    "使い方: tarnwick.exe /batch 出力先フォルダ アーカイブまたはフォルダ...\n"
    "アーカイブとフォルダを、保存された設定で出力先フォルダへ変換します。";
constexpr char kCaption[] = "一括変換";

HANDLE StandardError() {
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    // A process may have no standard error (null), the query may fail (INVALID_HANDLE_VALUE), or
    // the handle may be stale (unknown type); callers see null for all three.
    if (error == nullptr || error == INVALID_HANDLE_VALUE || GetFileType(error) == FILE_TYPE_UNKNOWN) return nullptr;
    return error;
}

// A box that only tells becomes a line "caption: text", its line feeds
// kept as separate lines; the workers write too, one line at a time.
int WriteToStandardError(HWND owner, const char* text, const char* caption, UINT type) {
    if ((type & MB_TYPEMASK) != MB_OK) return MessageBoxA(owner, text, caption, type);
    std::string line = core::Utf8(caption) + ": ";
    // The indent marks a continuation: caption "C" with text "a\nb" gives "C: a", then "  b" on
    // the next line. Going byte by byte is sound because in UTF-8 a line feed byte is never part
    // of a longer character.
    for (const char c : core::Utf8(text)) line += c == '\n' ? std::string("\r\n  ") : std::string(1, c);
    line += "\r\n";
    static std::mutex lock;
    std::lock_guard<std::mutex> hold(lock);
    DWORD written = 0;
    WriteFile(StandardError(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    return IDOK;
}

// Scoped: the handler found at construction is put back at destruction. installed_ is kept apart
// from previous_ because a null previous_ may also mean that nothing was replaced. Copies are
// barred, as each would restore the handler again.
class MessagesToStandardError {
public:
    MessagesToStandardError()
        : previous_(StandardError() ? core::SetMessageBoxHandler(&WriteToStandardError) : nullptr),
          installed_(StandardError() != nullptr) {}
    ~MessagesToStandardError() {
        if (installed_) core::SetMessageBoxHandler(previous_);
    }
    MessagesToStandardError(const MessagesToStandardError&) = delete;
    MessagesToStandardError& operator=(const MessagesToStandardError&) = delete;

private:
    core::MessageBoxHandler previous_;
    bool installed_;
};

void Tell(const std::string& text) {
    core::ShowMessageBox(nullptr, text.c_str(), kCaption, MB_OK | MB_ICONWARNING);
}

struct BatchItem {
    std::string path;
    bool folder;
};

// Every item under one progress dialog; what each came to is told after
// the run, in the order of the items.
class CCommandLineBatch : public CProgressOperation {
public:
    // Both arguments are held by reference, so the context and the items must outlive this object.
    CCommandLineBatch(core::AppContext& context, const std::vector<BatchItem>& items)
        : m_context(context), m_items(items) {}
    const std::vector<operations::Outcome>& Outcomes() const { return m_outcomes; }

protected:
    void Run() override {
        for (const BatchItem& item : m_items) {
            // Items left after a cancel get no outcome, so m_outcomes can be shorter than m_items;
            // RunBatch counts the difference as not done.
            if (m_dialog.IsCancelled()) break;
            m_outcomes.push_back(item.folder ? operations::ConvertFolderTree(m_context, item.path, *this)
                                             : operations::ConvertArchiveFile(m_context, item.path, *this));
        }
    }

private:
    core::AppContext& m_context;
    const std::vector<BatchItem>& m_items;
    std::vector<operations::Outcome> m_outcomes;
};

}  // namespace

int RunBatch(const StartRequest& request) {
    MessagesToStandardError messages;
    // Tested after the redirection is in place, so that the usage text can reach standard error
    // too.
    if (request.mode != StartRequest::Mode::kBatch) {
        Tell(kUsage);
        return kBatchNothingDone;
    }
    std::string output, shown;
    if (!ToProgramPath(request.outputFolder, output, &shown)) {
        Tell("出力先フォルダの名前に、このシステムの文字コードで書けない文字があります。何も書き出していません。\n" +
             shown);
        return kBatchNothingDone;
    }

    // Paths that cannot be converted are told before the run and count as
    // not done.
    std::vector<BatchItem> items;
    size_t refused = 0;
    for (const std::wstring& given : request.paths) {
        BatchItem item;
        if (!ToProgramPath(given, item.path, &shown)) {
            Tell("名前に、このシステムの文字コードで書けない文字があります。\n" + shown);
            ++refused;
            continue;
        }
        // Asks about the narrowed path, the same one the conversion is given later.
        const DWORD attributes = GetFileAttributesA(item.path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            Tell("見つかりません。\n" + item.path);
            ++refused;
            continue;
        }
        item.folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        items.push_back(std::move(item));
    }
    if (items.empty()) return kBatchNothingDone;

    // A slow plug-in call asks whether to wait, as from the menu.
    PluginWaitPrompt waitPrompt;
    core::AppContext context;
    // Set before the output folder is overridden below, as that override is meant for this run
    // alone.
    context.SetSettingsReadOnly();
    context.Settings().OutPathType = 2;
    context.Settings().OutPath = output;
    bool anyFolder = false;
    for (const BatchItem& item : items) anyFolder = anyFolder || item.folder;
    // The context has warned already: nothing is converted without it.
    if (operations::NeedsCodec(context, anyFolder) && !context.Codec()) return kBatchNothingDone;

    CCommandLineBatch run(context, items);
    if (!run.Execute()) return kBatchNothingDone;
    // Refused and unreached items start out as not done. With three paths, one refused and two
    // converted, done is 2 and nothing is 1; neither equals 3, so the result is kBatchSomeFailed.
    // An outcome that is neither kDone nor kNothingDone raises neither count and leads there as
    // well.
    size_t done = 0, nothing = refused + (items.size() - run.Outcomes().size());
    for (const operations::Outcome& outcome : run.Outcomes()) {
        operations::ShowOutcome(nullptr, outcome);
        if (outcome.summary == operations::BatchOutcome::kDone) ++done;
        if (outcome.summary == operations::BatchOutcome::kNothingDone) ++nothing;
    }
    if (done == request.paths.size()) return kBatchDone;
    return nothing == request.paths.size() ? kBatchNothingDone : kBatchSomeFailed;
}

}  // namespace shell
