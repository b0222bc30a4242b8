// What a run of an operation came to. The work makes it on the worker,
// without a window, and the user-interface thread shows it once the run is
// over (ShowOutcome); tests read its values. Every part is said only when
// it has something to say, each in a box of its own, in the order of the
// fields below.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "output_folder.h"
#include "susie_plugin.h"

namespace operations {

// How a batch run ended, for a caller that tells it otherwise than by the
// boxes (the exit code of a batch run from the command line).
enum class BatchOutcome {
    kDone,        // every item it took was written
    kSomeFailed,  // some were; others failed, or the run stopped or was cancelled on the way
    kNothingDone, // none was: refused before the first item (no plug-in, no output folder,
                  // nothing to convert), or every item failed
};

struct Outcome {
    // The operation's complaint ("展開できない", "変換できない"): the caption
    // of its boxes.
    const char* complaint = "";

    // There was no output folder, so nothing was written; folder is the one
    // that could not be made.
    OutputFolderResult outputFolder = OutputFolderResult::kReady;
    std::string outputFolderPath;
    // Takes what the output folder's resolution gave; whether the run may
    // go on.
    bool OutputFolderReady(OutputFolderResult result, const std::string& folder) {
        outputFolder = result;
        if (result != OutputFolderResult::kReady) outputFolderPath = folder;
        return result == OutputFolderResult::kReady;
    }

    // Why the run stopped before its end: nothing more could be written.
    std::string stopText;

    // A result code that ended the run, or that the whole run came to: its
    // text is the box's caption, resultText (by default the complaint) its
    // body. resultTold: a plug-in failure already reported stands for it.
    int result = susie::kSuccess;
    const char* resultText = nullptr;
    bool resultTold = false;
    // Sets result as the code a run ended with on this thread: told already
    // when it is the internal error of a plug-in failure reported on this
    // thread (so it is taken here, on the worker, where it was reported).
    void EndWith(int code, const char* text = nullptr);

    // What could not be fetched, decoded, written or extracted, in the
    // order the items were taken.
    std::vector<std::string> failures;

    // Files that could not be converted, each told in a box of its own with
    // its path as caption.
    std::vector<std::string> unconvertedFiles;

    // Why a folder batch found nothing to convert.
    std::string nothingFound;

    // The test bench's GetFile tests: the names the plug-in wrote files
    // under, in a box with this caption, the heading its first line.
    std::vector<std::string> writtenNames;
    const char* writtenCaption = "";
    const char* writtenHeading = "";

    // The batch conversions' summary of the run; says nothing of itself.
    BatchOutcome summary = BatchOutcome::kNothingDone;

    // Whether ShowOutcome says nothing at all.
    bool Silent() const {
        return outputFolder == OutputFolderResult::kReady && stopText.empty() &&
               (result == susie::kSuccess || resultTold) && failures.empty() && unconvertedFiles.empty() &&
               nothingFound.empty() && writtenNames.empty();
    }
};

// User-interface thread: the boxes, owned by owner.
void ShowOutcome(HWND owner, const Outcome& outcome);

}  // namespace operations
