// The object GetModuleInstance hands out: the picture writers and the
// settings dialog behind the CodecLibrary interface.
#pragma once

#include "codec_library.h"

namespace pixlode {

// One object for the life of the DLL; it holds no state of its own. Its
// writers may be called from several threads at once (a batch conversion
// encodes on a pool): each call reads the settings once and keeps all it
// works with on its own stack and heap.
CodecLibrary* TheCodecObject();

}  // namespace pixlode
