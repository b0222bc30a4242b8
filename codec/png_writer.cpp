#include "png_writer.h"

#include "dib_layout.h"
#include "output_file.h"
#include "pixel_rows.h"
#include "png_filters.h"
#include "settings.h"
#include "susie_plugin.h"
#include "unique_handle.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace pixlode {
namespace {

// How the image data is deflated, chosen for each picture (ChooseMethod).
// Matching strings is what drawn pictures, screenshots and flat areas
// need: the filtered strategy (libpng's choice for filtered rows) at level
// 4, whose files are 4 % smaller than PIL's at level 6 with the default
// strategy on photographs; level 6 takes twice as long for 0.3 % less,
// level 3 and below or the default strategy give files some 10 % larger.
// To a photograph's filtered rows, which are mostly noise, matching adds
// next to nothing and costs nearly all of the time: Huffman codes alone,
// or with runs of one byte, pack them as small, six times as fast.
struct DeflateMethod {
    int level;
    int strategy;
};
constexpr DeflateMethod kMatching = {4, Z_FILTERED};
constexpr DeflateMethod kRuns = {1, Z_RLE};
constexpr DeflateMethod kCodesOnly = {1, Z_HUFFMAN_ONLY};
constexpr size_t kIdatBytes = 256 * 1024;

enum class RowFormat { kIndexed, kRgb24, kRgba32 };

struct PngShape {
    RowFormat rows;
    int bitDepth;       // 1, 4 or 8
    int bytesPerPixel;  // for the filters: at least 1
    uint8_t colourType; // 3 indexed, 2 RGB, 6 RGBA
};

PngShape ShapeOf(RowFormat rows, const DibLayout& layout) {
    switch (rows) {
    case RowFormat::kIndexed: return {rows, layout.bitCount, 1, 3};
    case RowFormat::kRgba32: return {rows, 8, 4, 6};
    case RowFormat::kRgb24: break;
    }
    return {RowFormat::kRgb24, 8, 3, 2};
}

size_t RowBytes(const PngShape& shape, size_t width) {
    if (shape.rows == RowFormat::kIndexed)
        return (width * static_cast<size_t>(shape.bitDepth) + 7) / 8;
    return width * static_cast<size_t>(shape.bytesPerPixel);
}

void PutBigEndian(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value >> 24);
    at[1] = static_cast<uint8_t>(value >> 16);
    at[2] = static_cast<uint8_t>(value >> 8);
    at[3] = static_cast<uint8_t>(value);
}

// The file: chunks written straight to the handle, each with its CRC.
class ChunkWriter {
public:
    explicit ChunkWriter(HANDLE file) : file_(file) {}

    bool Signature() {
        static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        return Write(kSignature, 8);
    }
    bool Chunk(const char (&type)[5], const uint8_t* data, size_t size) {
        uint8_t head[8];
        PutBigEndian(head, static_cast<uint32_t>(size));
        std::memcpy(head + 4, type, 4);
        uLong crc = crc32(0, head + 4, 4);
        if (size) crc = crc32(crc, data, static_cast<uInt>(size));
        uint8_t tail[4];
        PutBigEndian(tail, static_cast<uint32_t>(crc));
        return Write(head, 8) && (size == 0 || Write(data, size)) && Write(tail, 4);
    }

private:
    bool Write(const uint8_t* data, size_t size) {
        DWORD written = 0;
        return WriteFile(file_, data, static_cast<DWORD>(size), &written, nullptr) && written == size;
    }
    HANDLE file_;
};

// The image data: filtered rows through deflate into IDAT chunks.
class ImageData {
public:
    explicit ImageData(ChunkWriter& chunks) : chunks_(chunks), out_(kIdatBytes) {}
    ~ImageData() {
        if (started_) deflateEnd(&stream_);
    }
    ImageData(const ImageData&) = delete;
    ImageData& operator=(const ImageData&) = delete;

    int Start(DeflateMethod method) {
        const int z = deflateInit2(&stream_, method.level, Z_DEFLATED, 15, 8, method.strategy);
        if (z != Z_OK) return z == Z_MEM_ERROR ? susie::kNoMemory : susie::kInternalError;
        started_ = true;
        stream_.next_out = out_.data();
        stream_.avail_out = static_cast<uInt>(out_.size());
        return susie::kSuccess;
    }
    // The filter byte and the row.
    int Add(const uint8_t* data, size_t size) { return Deflate(data, size, Z_NO_FLUSH); }
    int Finish() { return Deflate(nullptr, 0, Z_FINISH); }

private:
    int Deflate(const uint8_t* data, size_t size, int flush) {
        stream_.next_in = const_cast<Bytef*>(data);
        stream_.avail_in = static_cast<uInt>(size);
        for (;;) {
            const int z = deflate(&stream_, flush);
            if (z == Z_STREAM_ERROR) return susie::kInternalError;
            if (stream_.avail_out == 0 || z == Z_STREAM_END) {
                if (!chunks_.Chunk("IDAT", out_.data(), out_.size() - stream_.avail_out))
                    return susie::kWriteError;
                stream_.next_out = out_.data();
                stream_.avail_out = static_cast<uInt>(out_.size());
            }
            if (z == Z_STREAM_END) return susie::kSuccess;
            // What deflate keeps back comes out with the next rows or at the end.
            if (flush == Z_NO_FLUSH && stream_.avail_in == 0) return susie::kSuccess;
        }
    }

    ChunkWriter& chunks_;
    z_stream stream_ = {};
    std::vector<uint8_t> out_;
    bool started_ = false;
};

// Row y of the picture in the file's pixel format.
void PngRow(const PngShape& shape, const DibLayout& layout, const void* bits, int32_t y,
            uint8_t* out) {
    const uint8_t* source = layout.Row(bits, y);
    const size_t width = static_cast<size_t>(layout.width);
    switch (shape.rows) {
    case RowFormat::kIndexed: {
        const size_t bytes = RowBytes(shape, width);
        std::memcpy(out, source, bytes);
        // The unused low bits of the last byte are zero in a clean file.
        if (const size_t used = width * static_cast<size_t>(shape.bitDepth) % 8)
            out[bytes - 1] &= static_cast<uint8_t>(0xFF << (8 - used));
        return;
    }
    case RowFormat::kRgb24:
        RowToBgr24(layout, source, out);
        for (size_t x = 0; x < width; ++x, out += 3) std::swap(out[0], out[2]);
        return;
    case RowFormat::kRgba32:
        RowToBgra32(layout, source, out);
        for (size_t x = 0; x < width; ++x, out += 4) std::swap(out[0], out[2]);
        return;
    }
}

// The seven passes of Adam7: first column and row, then the steps.
struct Pass {
    int32_t x0, y0, dx, dy;
};
constexpr Pass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
constexpr Pass kWhole = {0, 0, 1, 1};

// Pixels x0, x0 + dx, ... of a full row into a row of the pass.
void PickPixels(const PngShape& shape, const uint8_t* full, const Pass& pass, int32_t count,
                uint8_t* out) {
    if (shape.rows != RowFormat::kIndexed || shape.bitDepth == 8) {
        const size_t bpp = static_cast<size_t>(shape.bytesPerPixel);
        for (int32_t i = 0; i < count; ++i)
            std::memcpy(out + i * bpp, full + static_cast<size_t>(pass.x0 + i * pass.dx) * bpp, bpp);
        return;
    }
    std::memset(out, 0, RowBytes(shape, static_cast<size_t>(count)));
    const int depth = shape.bitDepth, perByte = 8 / depth;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t index = IndexAt(full, pass.x0 + i * pass.dx, depth);
        out[i / perByte] |= static_cast<uint8_t>(index << (8 - depth * (i % perByte + 1)));
    }
}

// What each method makes of four bands of the picture's rows, filtered as
// they will be, spread over its height: 1/32 of the picture or less. The
// quicker methods win unless matching saves at least 1 %.
DeflateMethod ChooseMethod(const PngShape& shape, const DibLayout& layout, const void* bits) {
    const size_t bytes = RowBytes(shape, static_cast<size_t>(layout.width));
    const int32_t height = layout.height;
    // Palette pictures are drawn ones; small pictures are quick anyway.
    if (shape.rows == RowFormat::kIndexed || bytes * static_cast<size_t>(height) < (1u << 18))
        return kMatching;
    const DeflateMethod methods[3] = {kCodesOnly, kRuns, kMatching};
    z_stream streams[3] = {};
    int started = 0;
    for (; started < 3; ++started)
        if (deflateInit2(&streams[started], methods[started].level, Z_DEFLATED, 15, 8,
                         methods[started].strategy) != Z_OK)
            break;
    std::vector<uint8_t> sink(64 * 1024);
    const auto feed = [&](const uint8_t* data, size_t size, int flush) {
        for (int m = 0; m < started; ++m) {
            z_stream& z = streams[m];
            z.next_in = const_cast<Bytef*>(data);
            z.avail_in = static_cast<uInt>(size);
            do {
                z.next_out = sink.data();
                z.avail_out = static_cast<uInt>(sink.size());
            } while (deflate(&z, flush) == Z_OK && (z.avail_in != 0 || z.avail_out == 0));
        }
    };
    const int32_t bandRows = std::clamp<int32_t>(height / 128, 1, 8);
    PngRowBuffer current(bytes), prior(bytes);
    PngFilter filter(bytes);
    for (int band = 0; band < 4; ++band) {
        const int32_t top = static_cast<int32_t>(static_cast<int64_t>(height) * (2 * band + 1) / 8);
        std::fill(prior.data(), prior.data() + bytes, 0);
        if (top > 0) PngRow(shape, layout, bits, top - 1, prior.data());
        for (int32_t y = top; y < std::min(height, top + bandRows); ++y) {
            PngRow(shape, layout, bits, y, current.data());
            feed(filter.Adaptive(current, prior, shape.bytesPerPixel), bytes + 1, Z_NO_FLUSH);
            std::swap(current, prior);
        }
    }
    feed(nullptr, 0, Z_FINISH);
    DeflateMethod best = kMatching;
    if (started == 3) {
        const uLong quick = std::min(streams[0].total_out, streams[1].total_out);
        if (streams[2].total_out * 100 > quick * 99)
            best = streams[0].total_out <= streams[1].total_out ? kCodesOnly : kRuns;
    }
    for (int m = 0; m < started; ++m) deflateEnd(&streams[m]);
    return best;
}

int WriteImageData(ImageData& data, const PngShape& shape, const DibLayout& layout,
                   const void* bits, bool interlace) {
    const size_t width = static_cast<size_t>(layout.width);
    std::vector<uint8_t> full(RowBytes(shape, width) + 16);
    PngRowBuffer current(RowBytes(shape, width)), prior(RowBytes(shape, width));
    for (const Pass& pass : interlace ? std::vector<Pass>(std::begin(kAdam7), std::end(kAdam7))
                                      : std::vector<Pass>{kWhole}) {
        if (pass.x0 >= layout.width || pass.y0 >= layout.height) continue;  // an empty pass
        const int32_t count = (layout.width - pass.x0 + pass.dx - 1) / pass.dx;
        const size_t bytes = RowBytes(shape, static_cast<size_t>(count));
        PngFilter rowFilter(bytes);
        std::memset(prior.data(), 0, bytes);
        for (int32_t y = pass.y0; y < layout.height; y += pass.dy) {
            if (interlace) {
                PngRow(shape, layout, bits, y, full.data());
                PickPixels(shape, full.data(), pass, count, current.data());
            } else {
                PngRow(shape, layout, bits, y, current.data());
            }
            int result;
            if (shape.rows == RowFormat::kIndexed) {
                // Palette rows go unfiltered, as libpng leaves them: their
                // bytes are no amounts that differences would make smaller.
                const uint8_t none = 0;
                result = data.Add(&none, 1);
                if (result == susie::kSuccess) result = data.Add(current.data(), bytes);
            } else {
                result = data.Add(rowFilter.Adaptive(current, prior, shape.bytesPerPixel), bytes + 1);
            }
            if (result != susie::kSuccess) return result;
            std::swap(current, prior);
        }
    }
    return data.Finish();
}

// The colour table. Indices past a short table would make the file
// unreadable for strict decoders, so the table is then filled up with black
// to its full size.
std::vector<uint8_t> Palette(const DibLayout& layout, const void* bits) {
    std::vector<uint8_t> out;
    for (uint32_t i = 0; i < layout.paletteCount; ++i) {
        const RGBQUAD& c = layout.palette[i];
        out.insert(out.end(), {c.rgbRed, c.rgbGreen, c.rgbBlue});
    }
    if (!IndicesWithinPalette(layout, bits)) out.resize(3u << layout.bitCount, 0);
    return out;
}

int WritePng(HANDLE file, const DibLayout& layout, const void* bits, const PngShape& shape,
             const EncoderSettings& settings) {
    ChunkWriter chunks(file);
    uint8_t header[13];
    PutBigEndian(header, static_cast<uint32_t>(layout.width));
    PutBigEndian(header + 4, static_cast<uint32_t>(layout.height));
    header[8] = static_cast<uint8_t>(shape.bitDepth);
    header[9] = shape.colourType;
    header[10] = 0;  // deflate
    header[11] = 0;  // adaptive filtering
    header[12] = settings.pngInterlace ? 1 : 0;
    if (!chunks.Signature() || !chunks.Chunk("IHDR", header, sizeof(header)))
        return susie::kWriteError;
    if (layout.xPelsPerMeter > 0 && layout.yPelsPerMeter > 0) {
        uint8_t density[9];
        PutBigEndian(density, static_cast<uint32_t>(layout.xPelsPerMeter));
        PutBigEndian(density + 4, static_cast<uint32_t>(layout.yPelsPerMeter));
        density[8] = 1;  // per metre
        if (!chunks.Chunk("pHYs", density, sizeof(density))) return susie::kWriteError;
    }
    if (shape.rows == RowFormat::kIndexed) {
        const std::vector<uint8_t> palette = Palette(layout, bits);
        if (!chunks.Chunk("PLTE", palette.data(), palette.size())) return susie::kWriteError;
    }
    ImageData data(chunks);
    if (const int result = data.Start(ChooseMethod(shape, layout, bits)); result != susie::kSuccess)
        return result;
    if (const int result = WriteImageData(data, shape, layout, bits, settings.pngInterlace);
        result != susie::kSuccess)
        return result;
    return chunks.Chunk("IEND", nullptr, 0) ? susie::kSuccess : susie::kWriteError;
}

RowFormat PngRows(const DibLayout& layout, const void* bits) {
    if (layout.Indexed()) return RowFormat::kIndexed;
    if (layout.alpha.mask != 0 && AnyAlpha(layout, bits)) return RowFormat::kRgba32;
    return RowFormat::kRgb24;
}

}  // namespace

int WritePngFile(const char* path, const BITMAPINFO* info, const void* bits) {
    DibLayout layout;
    if (const int result = ParseDib(info, layout); result != susie::kSuccess) return result;
    if (!bits) return susie::kUnsupportedFormat;
    const PngShape shape = ShapeOf(PngRows(layout, bits), layout);
    const EncoderSettings settings = LoadEncoderSettings();

    PendingOutputFile output;
    if (!output.Create(path)) return susie::kWriteError;
    {
        const base::UniqueFile file = output.OpenForWriting();
        if (!file) return susie::kWriteError;
        if (const int result = WritePng(file.get(), layout, bits, shape, settings);
            result != susie::kSuccess)
            return result;
    }  // closed before the move
    return output.Commit() ? susie::kSuccess : susie::kWriteError;
}

}  // namespace pixlode
