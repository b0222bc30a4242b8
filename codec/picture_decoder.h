// GetPictureInfo's and GetPicture's work: uncompressed BMPs read directly
// (bmp_reader.h), most JPEG and PNG files by our own decoders
// (jpeg_decoder.h, png_decoder.h), everything else through the platform
// decoder (wic_decoder.h); all but the first get the whole picture in
// memory.
#pragma once

#include "picture_input.h"
#include "susie_plugin.h"

#include <windows.h>

namespace pixlode {

// 0 and the record filled (hInfo null), or a SusieResult.
int ReadPictureInfo(PictureInput& input, susie::PictureInfoRecord& info);

// 0 and both handles set (the caller frees them), or a SusieResult and both
// left untouched.
int DecodePicture(PictureInput& input, HLOCAL& info, HLOCAL& bits);

}  // namespace pixlode
