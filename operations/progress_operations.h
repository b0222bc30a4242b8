// The program's operations under the progress dialog: "展開(&E)" and
// "画像に変換(&C)" on the list page's selection, and the two batch
// conversions of "一括変換(&C)" on a chosen archive or folder. Each is built
// on the user-interface thread from the context, what it acts on and its
// owner (the list page), runs its windowless work on the worker, and shows
// the outcome when the run is over.
//
//   operations::BatchOperation(context, operations::ConvertFolderTree, folder, page).Start();
#pragma once

#include <windows.h>

#include <string>

#include "app_context.h"
#include "entry_writer.h"
#include "progress_operation.h"
#include "selection.h"
#include "susie_plugin.h"

namespace operations {

class ExtractOperation : public OutcomeOperation {
public:
    // mode: the GetFile flag word (susie::kOutputMemory for the command
    // itself; the test bench's four GetFile commands use the others, with
    // their diagnostics).
    ExtractOperation(core::AppContext& context, core::Selection selection, HWND owner,
                     unsigned mode = susie::kOutputMemory, const EntryDiagnostics* diagnostics = nullptr)
        : OutcomeOperation(owner),
          context_(context),
          selection_(std::move(selection)),
          mode_(mode),
          diagnostics_(diagnostics) {}

    bool HasWork() const { return selection_.HasRows(); }

private:
    Outcome Work() override;

    core::AppContext& context_;
    core::Selection selection_;
    unsigned mode_;
    const EntryDiagnostics* diagnostics_;
};

class ConvertOperation : public OutcomeOperation {
public:
    ConvertOperation(core::AppContext& context, core::Selection selection, HWND owner)
        : OutcomeOperation(owner), context_(context), selection_(std::move(selection)) {}

    bool HasWork() const { return selection_.HasRows(); }

private:
    Outcome Work() override;

    core::AppContext& context_;
    core::Selection selection_;
};

// "一括変換(&C)": a batch conversion (batch_conversion.h) of the archive
// file or the folder tree at path.
class BatchOperation : public OutcomeOperation {
public:
    using Batch = Outcome (*)(core::AppContext& context, const std::string& path, Progress& progress);

    BatchOperation(core::AppContext& context, Batch batch, std::string path, HWND owner)
        : OutcomeOperation(owner), context_(context), batch_(batch), path_(std::move(path)) {}

private:
    Outcome Work() override { return batch_(context_, path_, *this); }

    core::AppContext& context_;
    Batch batch_;
    std::string path_;
};

}  // namespace operations
