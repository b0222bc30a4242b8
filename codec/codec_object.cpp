/*
 * Puts the file writers and the settings dialog behind the CodecLibrary interface. Each method
 * forwards its arguments inside susie::GuardedExport and returns the resulting int. The one codec
 * object has no fields, which lets callers on several threads share it through TheCodecObject.
 */
#include "codec_object.h"

#include "bmp_writer.h"
#include "config_dialog.h"
#include "export_guard.h"
#include "jpeg_writer.h"
#include "png_writer.h"

namespace pixlode {
namespace {

// The second argument of the writers is reserved (always 0) and ignored.
class PixlodeCodec final : public CodecLibrary {
public:
    int __stdcall SaveBmp(const char* path, int, const BITMAPINFO* info,
                          const void* bits) override {
        return susie::GuardedExport([&] { return WriteBmpFile(path, info, bits); });
    }
    int __stdcall SavePng(const char* path, int, const BITMAPINFO* info,
                          const void* bits) override {
        return susie::GuardedExport([&] { return WritePngFile(path, info, bits); });
    }
    int __stdcall SaveJpeg(const char* path, int, const BITMAPINFO* info,
                           const void* bits) override {
        return susie::GuardedExport([&] { return WriteJpegFile(path, info, bits); });
    }
    int __stdcall ShowConfigDialog(HWND owner) override {
        // IDOK, IDCANCEL and -1 all fit an int, so narrowing the INT_PTR loses nothing.
        return susie::GuardedExport([&] { return static_cast<int>(ShowSettingsDialog(owner)); });
    }
};

PixlodeCodec codec;

}  // namespace

CodecLibrary* TheCodecObject() { return &codec; }

}  // namespace pixlode
