// One picture decoded by its image plug-in and written by the codec library.
#include "picture_file.h"

#include "dib_header.h"
#include "mbcs.h"
#include "skip_progress.h"
#include "susie_plugin.h"

namespace operations {

const char* PictureExtension(int outImageType) {
    // The cases must match those of EncodePicture, or a file gets an extension that its contents
    // do not have.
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
    // Both blocks are taken over before the result is looked at, so that blocks returned along
    // with a failure are let go by Reset too.
    info_.reset(info);
    bits_.reset(bits);
    if (result != susie::kSuccess) {
        Reset();
        return result;
    }
    if (int refused = CheckPicture({info_.data(), info_.size(), bits_.data(), bits_.size()})) {
        Reset();
        return refused;
    }
    return susie::kSuccess;
}

void DecodedPicture::Reset() {
    info_.reset();
    bits_.reset();
}

size_t DecodedPicture::Bytes() const { return info_.size() + bits_.size(); }

int CheckPicture(const core::PictureBlocks& blocks) {
    // Success from a plug-in does not prove that both blocks are there, and the header check below
    // needs them.
    if (!blocks.info || !blocks.bits) return susie::kMemoryError;
    // The codec reads as many rows as the header says: a header that asks
    // for more than the plug-in's blocks hold is refused before it does.
    if (!base::IsConsistentDib(static_cast<const BITMAPINFO*>(blocks.info), blocks.infoSize, blocks.bits,
                               blocks.bitsSize)) {
        return susie::kBrokenData;
    }
    return susie::kSuccess;
}

int EncodePicture(CodecLibrary& codec, int outImageType, const std::string& path, const BITMAPINFO* info,
                  const void* bits) {
    switch (outImageType) {
    case 0:
    case 3: return codec.SaveBmp(path.c_str(), 0, info, bits);
    case 1: return codec.SaveJpeg(path.c_str(), 0, info, bits);
    case 2: return codec.SavePng(path.c_str(), 0, info, bits);
    default: return susie::kUnsupportedFormat;
    }
}

int EncodePicture(CodecLibrary& codec, int outImageType, const std::string& path, const DecodedPicture& picture) {
    return EncodePicture(codec, outImageType, path, picture.Info(), picture.Bits());
}

int DecodeAndWrite(const core::PluginModule& plugin, const char* source, long length, unsigned flag,
                   const PictureWrite& write, core::PluginCandidates* more, size_t* bytes) {
    if (bytes) *bytes = 0;
    // The write's result is kept apart from the decode's: when write returns kWriteError, the
    // lambda still returns kSuccess, TryInTurn sees a decoded picture, and the last line returns
    // kWriteError.
    int written = susie::kSuccess;
    auto decode = [&](const core::PluginModule& p) {
        return p.UsePicture(source, length, flag, core::SkipProgress, [&](const core::PictureBlocks& blocks) {
            // Noted before the check, so a refused picture counts too: PictureWriter ends a host
            // lane by this size, whatever became of the picture.
            if (bytes) *bytes = blocks.infoSize + blocks.bitsSize;
            // A refusal is returned as if the plug-in itself had failed, so that TryInTurn can go
            // on to the next one.
            if (int refused = CheckPicture(blocks)) return refused;
            // Decoded: a write that fails is no reason to ask another
            // plug-in.
            written = write(static_cast<const BITMAPINFO*>(blocks.info), blocks.bits);
            return static_cast<int>(susie::kSuccess);
        });
    };
    // With more, TryInTurn chooses the plug-in for each attempt; plugin is called directly only
    // without it.
    const int decoded = more ? more->TryInTurn(decode, susie::kTypeImage) : decode(plugin);
    return decoded != susie::kSuccess ? decoded : written;
}

int WriteImageFile(const core::AppContext& context, std::string& outputPath, const char* source,
                   const core::PluginModule& plugin, long length, unsigned flag, core::PluginCandidates* more) {
    const char* extension = PictureExtension(context.Settings().OutImageType);
    // Settled before the plug-in is called, so that no picture is decoded that could not be
    // written.
    if (!extension || !context.Codec()) return susie::kUnsupportedFormat;
    return DecodeAndWrite(
        plugin, source, length, flag,
        [&](const BITMAPINFO* info, const void* bits) {
            // Changed only once a picture is decoded and checked, so outputPath keeps its old
            // extension when decoding fails; the new one stays when the write itself fails. A
            // 258-byte path ending in .p becomes 260 bytes with .bmp, one over the limit.
            core::ReplaceExtension(outputPath, extension);
            // A longer extension may push the path past what the system
            // takes; such a path is refused, never cut.
            if (outputPath.size() > core::kLongestPath) return static_cast<int>(susie::kWriteError);
            return EncodePicture(*context.Codec(), context.Settings().OutImageType, outputPath, info, bits);
        },
        more);
}

}  // namespace operations
