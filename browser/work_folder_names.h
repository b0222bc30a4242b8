// Names that a plug-in or an archive hands us end up as file names in the
// work folder; the check that keeps them there is core::IsPlainFileName.
#pragma once

#include "plain_file_name.h"

namespace browser {

using core::IsPlainFileName;

}  // namespace browser
