// Results of the archive code. The values are those of the plug-in
// interface's result codes, so the exported functions can hand them on
// unchanged; this header stays free of Windows so that the parser also
// builds natively for fuzzing.
#pragma once

namespace axzip {

enum class Status : int {
    kOk = 0,
    kAborted = 1,      // the progress callback asked to stop
    kUnsupported = 2,  // not a ZIP archive, or a method or feature we do not read
    kBroken = 3,       // the archive contradicts itself or points past its end
    kNoMemory = 4,
    kReadError = 6,
    kInternalError = 8,  // a bad argument from the caller
    kWriteError = 9,
    kNotFound = 10,  // a name searched for ran to the end of the directory
};

}  // namespace axzip

// Hands a failure on to the caller.
#define AXZIP_RETURN_IF_FAILED(expr)                                             \
    do {                                                                         \
        if (::axzip::Status status_ = (expr); status_ != ::axzip::Status::kOk) { \
            return status_;                                                      \
        }                                                                        \
    } while (false)
