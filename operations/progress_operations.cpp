// The operations' work on the worker: the windowless functions.
#include "progress_operations.h"

#include "selected_conversion.h"
#include "selected_extraction.h"

namespace operations {

Outcome ExtractOperation::Work() { return ExtractSelection(context_, selection_, mode_, *this, diagnostics_); }

Outcome ConvertOperation::Work() { return ConvertSelection(context_, selection_, *this); }

}  // namespace operations
