/*
 * Turns a DIB in memory into a BMP file in one pass. ParseDib describes the source as a DibLayout,
 * from which the headers are built in memory. Headers and rows then go in that order to a
 * PendingOutputFile, which is committed only when all of them were written and the handle is
 * closed. A failure on the way returns before Commit.
 */
#include "bmp_writer.h"

#include "dib_layout.h"
#include "output_file.h"
#include "susie_plugin.h"
#include "unique_handle.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace pixlode {
namespace {

// The headers of the file: BITMAPFILEHEADER, a plain BITMAPINFOHEADER (the
// form every reader knows), the three masks of a BI_BITFIELDS picture, and
// the colour table. Rows are always stored bottom-up.
std::vector<uint8_t> BuildHeaders(const DibLayout& layout, const BITMAPINFO& source) {
    const size_t maskBytes = layout.bitfields ? 3 * sizeof(DWORD) : 0;
    const size_t paletteBytes = static_cast<size_t>(layout.paletteCount) * sizeof(RGBQUAD);
    // This sum is also where the pixels start: 14 + 40 + 12 = 66 bytes for a picture with masks
    // and no colour table, 14 + 40 + 1024 = 1078 for one with 256 colours.
    const size_t headerBytes =
        sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + maskBytes + paletteBytes;
    std::vector<uint8_t> out(headerBytes);

    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = static_cast<DWORD>(headerBytes);
    file.bfSize = static_cast<DWORD>(headerBytes + layout.imageSize);

    BITMAPINFOHEADER info = {};
    info.biSize = sizeof(BITMAPINFOHEADER);
    info.biWidth = layout.width;
    info.biHeight = layout.height;
    info.biPlanes = 1;
    info.biBitCount = static_cast<WORD>(layout.bitCount);
    info.biCompression = layout.bitfields ? BI_BITFIELDS : BI_RGB;
    info.biSizeImage = static_cast<DWORD>(layout.imageSize);
    info.biXPelsPerMeter = layout.xPelsPerMeter;
    info.biYPelsPerMeter = layout.yPelsPerMeter;
    info.biClrUsed = layout.paletteCount;
    const DWORD important = source.bmiHeader.biClrImportant;
    // A count larger than the colour table would contradict the file being written, so it becomes
    // 0, which in a BMP means that all colours matter.
    info.biClrImportant = important <= layout.paletteCount ? important : 0;

    uint8_t* p = out.data();
    std::memcpy(p, &file, sizeof(file));
    p += sizeof(file);
    std::memcpy(p, &info, sizeof(info));
    p += sizeof(info);
    if (layout.bitfields) {
        const DWORD masks[3] = {layout.red.mask, layout.green.mask, layout.blue.mask};
        std::memcpy(p, masks, maskBytes);
        p += maskBytes;
    }
    if (paletteBytes) std::memcpy(p, layout.palette, paletteBytes);
    return out;
}

// Writes in pieces of at most 16 MB, so 40 MB go out as 16, 16 and 8, and each size fits
// WriteFile's DWORD. A short write counts as a failure. With size 0 nothing is written and the
// result is true.
bool WriteAll(HANDLE file, const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size, 16u << 20));
        DWORD written = 0;
        if (!WriteFile(file, p, chunk, &written, nullptr) || written != chunk) return false;
        p += chunk;
        size -= chunk;
    }
    return true;
}

bool WriteRows(HANDLE file, const DibLayout& layout, const void* bits) {
    if (!layout.topDown) return WriteAll(file, bits, layout.imageSize);
    // Top-down source: gather rows bottom first into a buffer of about 1 MB.
    const size_t rowsPerChunk = std::max<size_t>(1, (1u << 20) / layout.stride);
    // At least one row fits even when a single stride exceeds 1 MB. With a stride of 4096 the
    // buffer takes 256 rows, so a picture 600 rows high is written as 256, 256 and 88.
    std::vector<uint8_t> buffer(rowsPerChunk * layout.stride);
    int32_t y = layout.height - 1;
    while (y >= 0) {
        size_t filled = 0;
        // y runs on across the chunks, and filled counts the rows gathered for this one. The last
        // chunk may be only partly filled, hence the write below goes by filled and not by the
        // buffer's size.
        for (; y >= 0 && filled < rowsPerChunk; --y, ++filled)
            std::memcpy(buffer.data() + filled * layout.stride, layout.Row(bits, y),
                        layout.stride);
        if (!WriteAll(file, buffer.data(), filled * layout.stride)) return false;
    }
    return true;
}

}  // namespace

int WriteBmpFile(const char* path, const BITMAPINFO* info, const void* bits) {
    DibLayout layout;
    if (const int result = ParseDib(info, layout); result != susie::kSuccess) return result;
    // Like the layout check above, this comes before the output is created, so unusable input
    // never gets as far as the path.
    if (!bits) return susie::kUnsupportedFormat;
    const std::vector<uint8_t> headers = BuildHeaders(layout, *info);

    PendingOutputFile output;
    if (!output.Create(path)) return susie::kWriteError;
    {
        const base::UniqueFile file = output.OpenForWriting();
        if (!file) return susie::kWriteError;
        if (!WriteAll(file.get(), headers.data(), headers.size()) ||
            !WriteRows(file.get(), layout, bits))
            return susie::kWriteError;
    }  // closed before the move
    return output.Commit() ? susie::kSuccess : susie::kWriteError;
}

}  // namespace pixlode
