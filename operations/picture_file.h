// Turning one picture into a file: an image plug-in decodes it into its two
// blocks (the bitmap information and the pixels), and the codec library
// writes them as BMP, JPEG or PNG by the setting OutImageType. Decoding and
// writing are separate steps, so that the batch operations can hand the
// writing to other threads while the next picture is decoded.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>

#include "app_context.h"
#include "codec_library.h"
#include "plugin_module.h"
#include "plugin_selection.h"
#include "unique_handle.h"

namespace operations {

// The extension written for an OutImageType ("変換しない", 3, writes BMP
// here), or null for a value outside 0 to 3.
const char* PictureExtension(int outImageType);

// A picture as an image plug-in's GetPicture returned it, locked while held.
class DecodedPicture {
public:
    DecodedPicture() = default;
    DecodedPicture(const DecodedPicture&) = delete;
    DecodedPicture& operator=(const DecodedPicture&) = delete;

    // GetPicture(source, length, flag): flag 0, source a file name and
    // length the offset of the data; flag 1, source the bytes and length
    // their count. 0, or the plug-in's result (nothing is held then).
    int Decode(const core::PluginModule& plugin, const char* source, long length, unsigned flag);
    void Reset();

    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(info_.data()); }
    const void* Bits() const { return bits_.data(); }
    // What the two blocks take in memory.
    size_t Bytes() const;

private:
    base::LockedBlock info_;
    base::LockedBlock bits_;
};

// What a decoded picture must be before the codec reads it: both blocks
// there (kMemoryError otherwise), and a header that asks for no more than
// they hold (kBrokenData otherwise). 0 when it may be read.
int CheckPicture(const core::PictureBlocks& blocks);

// Writes the picture to path (its extension already the output type's) with
// the codec's writer for outImageType: 0, or the codec's result. The codec
// writes under a temporary name and replaces path only when complete.
int EncodePicture(CodecLibrary& codec, int outImageType, const std::string& path, const BITMAPINFO* info,
                  const void* bits);
int EncodePicture(CodecLibrary& codec, int outImageType, const std::string& path, const DecodedPicture& picture);

// Decodes source with plugin (as DecodedPicture::Decode) and hands the
// picture, checked by CheckPicture, to write for as long as it runs,
// without taking a copy of its own: a picture decoded in the plug-in host
// is read where the host left it. When plugin cannot decode it, each next
// image plug-in of more (may be null) is tried; write runs once, for the
// first that can. The first plug-in's result (or the check's) when none
// can, otherwise write's. bytes, if given, receives what the last blocks
// handed over took (0 when no plug-in returned a picture).
using PictureWrite = std::function<int(const BITMAPINFO* info, const void* bits)>;
int DecodeAndWrite(const core::PluginModule& plugin, const char* source, long length, unsigned flag,
                   const PictureWrite& write, core::PluginCandidates* more = nullptr, size_t* bytes = nullptr);

// Decodes source with plugin and writes it to outputPath, whose extension
// is changed in place to the output type's: 0 when the file was written,
// the plug-in's result when decoding failed, kUnsupportedFormat for an
// OutImageType outside 0 to 3 or a codec library that is not bound,
// kWriteError for a path that the new extension makes too long, and
// otherwise the codec's result. When plugin cannot decode it, each next
// image plug-in of more (may be null) is tried; the result is the first
// plug-in's when none can.
int WriteImageFile(const core::AppContext& context, std::string& outputPath, const char* source,
                   const core::PluginModule& plugin, long length, unsigned flag,
                   core::PluginCandidates* more = nullptr);

}  // namespace operations
