// The batch conversion of the command line:
//
//   tarnwick.exe /batch OUTFOLDER PATH...
//
// Each path, an archive file or a folder, is converted as "一括変換(&C)"
// converts it, with the saved settings but into OUTFOLDER (made when
// missing), under one progress dialog and no other window. What the run
// would show in a box goes to standard error instead, one UTF-8 line each,
// when the program was given one (a script that redirected it); otherwise
// the boxes show as from the menu. Questions are always asked in a box.
// The settings are not written back.
#pragma once

#include "command_line.h"

namespace shell {

// The exit codes, for scripts.
inline constexpr int kBatchDone = 0;         // every path converted, nothing failed
inline constexpr int kBatchSomeFailed = 1;   // something was converted, something not
inline constexpr int kBatchNothingDone = 2;  // nothing was converted, or the line was wrong

// request.mode is kBatch or kBatchUsage. Runs on the user-interface thread
// with OLE and the common controls initialised; the exit code.
int RunBatch(const StartRequest& request);

}  // namespace shell
