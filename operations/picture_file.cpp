// One picture decoded by its image plug-in and written by the codec library.
#include "picture_file.h"

#include "dib_header.h"
#include "mbcs.h"
#include "skip_progress.h"
#include "susie_plugin.h"

namespace operations {

const char* PictureExtension(int outImageType) {
    switch (outImageType) {
    case 0: return "bmp";
    case 1: return "jpg";
    case 2: return "png";
    case 3: return "bmp";
    default: return nullptr;
    }
}

int DecodedPicture::Decode(const core::PluginModule& plugin, const char* source, long length, unsigned flag) {
    Reset();
    HLOCAL info = nullptr;
    HLOCAL bits = nullptr;
    int result = plugin.GetPicture(source, length, flag, &info, &bits, core::SkipProgress, 0);
    info_.reset(info);
    bits_.reset(bits);
    if (result != susie::kSuccess) {
        Reset();
        return result;
    }
    if (!info_ || !bits_) {
        Reset();
        return susie::kMemoryError;
    }
    // The codec reads as many rows as the header says: a header that asks
    // for more than the plug-in's blocks hold is refused before it does.
    if (!base::IsConsistentDib(Info(), info_.size(), Bits(), bits_.size())) {
        Reset();
        return susie::kBrokenData;
    }
    return susie::kSuccess;
}

void DecodedPicture::Reset() {
    info_.reset();
    bits_.reset();
}

size_t DecodedPicture::Bytes() const { return info_.size() + bits_.size(); }

int EncodePicture(CodecLibrary& codec, int outImageType, const std::string& path, const DecodedPicture& picture) {
    switch (outImageType) {
    case 0:
    case 3: return codec.SaveBmp(path.c_str(), 0, picture.Info(), picture.Bits());
    case 1: return codec.SaveJpeg(path.c_str(), 0, picture.Info(), picture.Bits());
    case 2: return codec.SavePng(path.c_str(), 0, picture.Info(), picture.Bits());
    default: return susie::kUnsupportedFormat;
    }
}

int WriteImageFile(const core::AppContext& context, std::string& outputPath, const char* source,
                   const core::PluginModule& plugin, long length, unsigned flag, core::PluginCandidates* more) {
    const char* extension = PictureExtension(context.Settings().OutImageType);
    if (!extension || !context.Codec()) return susie::kUnsupportedFormat;
    DecodedPicture picture;
    auto decode = [&](const core::PluginModule& p) { return picture.Decode(p, source, length, flag); };
    if (int result = more ? more->TryInTurn(decode, susie::kTypeImage) : decode(plugin)) return result;
    core::ReplaceExtension(outputPath, extension);
    // A longer extension may push the path past what the system takes;
    // such a path is refused, never cut.
    if (outputPath.size() > core::kLongestPath) return susie::kWriteError;
    return EncodePicture(*context.Codec(), context.Settings().OutImageType, outputPath, picture);
}

}  // namespace operations
