/*
 * Checks a DIB, encodes it row by row into a temporary file and moves that file to its final path
 * only once it is complete. A failure on the way leaves an existing file at that path as it was,
 * and the destructor of PendingOutputFile deletes the temporary one.
 */
#include "jpeg_writer.h"

#include "dib_layout.h"
#include "jpeg_encoder.h"
#include "output_file.h"
#include "pixel_rows.h"
#include "settings.h"
#include "susie_plugin.h"
#include "unique_handle.h"

#include <cmath>

namespace pixlode {
namespace {

// An inch is 0.0254 m, so 2835 pixels per metre give 72. Zero and negative input give 0, the value
// for unknown.
uint16_t DotsPerInch(int32_t pelsPerMeter) {
    if (pelsPerMeter <= 0) return 0;
    return static_cast<uint16_t>(std::min(std::lround(pelsPerMeter * 0.0254), 65535l));
}

}  // namespace

int WriteJpegFile(const char* path, const BITMAPINFO* info, const void* bits) {
    DibLayout layout;
    if (const int result = ParseDib(info, layout); result != susie::kSuccess) return result;
    if (!bits) return susie::kUnsupportedFormat;
    // EncodeJpeg would refuse such a size too, but its false would be reported as a write error.
    if (layout.width > kMaxJpegDimension || layout.height > kMaxJpegDimension)
        return susie::kUnsupportedFormat;

    JpegParams params;
    params.width = layout.width;
    params.height = layout.height;
    params.gray = GrayPalette(layout);
    const EncoderSettings settings = LoadEncoderSettings();
    params.quality = static_cast<int>(settings.jpegQuality);
    params.optimizeHuffman = settings.jpegOptimizeHuffman;
    params.dpiX = DotsPerInch(layout.xPelsPerMeter);
    params.dpiY = DotsPerInch(layout.yPelsPerMeter);
    // Tests the same params.gray that the encoder gets, so both agree on one or three bytes a
    // pixel.
    const JpegRowReader readRow = [&](int32_t y, uint8_t* out) {
        if (params.gray)
            RowToGray8(layout, layout.Row(bits, y), out);
        else
            RowToBgr24(layout, layout.Row(bits, y), out);
    };

    PendingOutputFile output;
    if (!output.Create(path)) return susie::kWriteError;
    {
        const base::UniqueFile file = output.OpenForWriting();
        if (!file) return susie::kWriteError;
        const JpegByteWriter write = [&](const uint8_t* data, size_t size) {
            DWORD written = 0;
            // A short write counts as a failure too.
            return WriteFile(file.get(), data, static_cast<DWORD>(size), &written, nullptr) &&
                   written == size;
        };
        if (!EncodeJpeg(params, readRow, write)) return susie::kWriteError;
    }  // closed before the move
    // OpenForWriting shares the file with nobody, so the move would fail while the handle was
    // open.
    return output.Commit() ? susie::kSuccess : susie::kWriteError;
}

}  // namespace pixlode
