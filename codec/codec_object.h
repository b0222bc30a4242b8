// The object GetModuleInstance hands out: the picture writers and the
// settings dialog behind the CodecLibrary interface.
#pragma once

#include "codec_library.h"

namespace pixlode {

// One object for the life of the DLL; it holds no state of its own.
CodecLibrary* TheCodecObject();

}  // namespace pixlode
