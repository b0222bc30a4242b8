#include "png_decoder.h"

#include "byte_order.h"
#include "dib_layout.h"
#include "format_signature.h"
#include "picture_blocks.h"
#include "resolution.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace pixlode {
namespace {

struct Declined {};
[[noreturn]] void Decline() { throw Declined{}; }

// The picture as IHDR and pHYs describe it.
struct Header {
    int32_t width = 0, height = 0;
    int channels = 0;  // 1 grey, 3 RGB, 4 RGBA
    double dpiX = 96, dpiY = 96;  // what the platform decoder says without pHYs
    size_t rowBytes = 0;  // of the file's rows, without the filter byte
    int bitCount() const { return channels == 1 ? 8 : channels * 8; }
};

// The chunks, each checked; the image data's pieces in order.
struct Chunks {
    Header header;
    std::vector<std::pair<const uint8_t*, size_t>> data;
};

Chunks ReadChunks(const uint8_t* file, size_t size) {
    Chunks out;
    size_t pos = 8;
    bool sawHeader = false, sawEnd = false;
    while (!sawEnd) {
        if (size - pos < 12) Decline();
        const uint32_t length = Be32(file + pos);
        if (length > size - pos - 12) Decline();
        const uint8_t* type = file + pos + 4;
        const uint8_t* body = type + 4;
        // A checksum that does not match is the platform decoder's to judge.
        if (crc32(crc32(0, nullptr, 0), type, length + 4) != Be32(body + length)) Decline();
        const auto is = [&](const char* name) { return std::memcmp(type, name, 4) == 0; };
        if (!sawHeader) {
            if (!is("IHDR") || length != 13) Decline();
            Header& h = out.header;
            h.width = static_cast<int32_t>(Be32(body));
            h.height = static_cast<int32_t>(Be32(body + 4));
            const int depth = body[8], colourType = body[9];
            if (depth != 8 || body[10] != 0 || body[11] != 0 || body[12] != 0) Decline();
            h.channels = colourType == 0 ? 1 : colourType == 2 ? 3 : colourType == 6 ? 4 : 0;
            if (!h.channels || h.width <= 0 || h.height <= 0 || h.width > kMaxDimension ||
                h.height > kMaxDimension)
                Decline();
            h.rowBytes = static_cast<size_t>(h.width) * h.channels;
            sawHeader = true;
        } else if (is("IDAT")) {
            out.data.emplace_back(body, length);
        } else if (is("IEND")) {
            sawEnd = true;
        } else if (is("pHYs")) {
            if (length != 9) Decline();
            if (body[8] == 1) {  // per metre
                out.header.dpiX = Be32(body) * 0.0254;
                out.header.dpiY = Be32(body + 4) * 0.0254;
            }
        } else if (is("tRNS") || is("PLTE") || is("cHRM") ||
                   is("iCCP") || is("sBIT")) {
            // Transparency, palettes and colour spaces: the platform
            // decoder's ways with them are its own (gamma and sRGB it
            // leaves alone, as we do).
            Decline();
        } else if (!(type[0] & 0x20)) {
            Decline();  // a critical chunk we do not know
        }
        pos += 12 + length;
    }
    if (out.data.empty()) Decline();
    return out;
}

inline int Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Undoes a row's filter in place; prior is the row above (zeros at first).
void Unfilter(int filter, uint8_t* row, const uint8_t* prior, size_t bytes, int bpp) {
    switch (filter) {
    case 0: return;
    case 1:
        for (size_t i = bpp; i < bytes; ++i) row[i] = static_cast<uint8_t>(row[i] + row[i - bpp]);
        return;
    case 2:
        for (size_t i = 0; i < bytes; ++i) row[i] = static_cast<uint8_t>(row[i] + prior[i]);
        return;
    case 3:
        for (int i = 0; i < bpp; ++i) row[i] = static_cast<uint8_t>(row[i] + (prior[i] >> 1));
        for (size_t i = bpp; i < bytes; ++i)
            row[i] = static_cast<uint8_t>(row[i] + ((row[i - bpp] + prior[i]) >> 1));
        return;
    case 4:
        for (int i = 0; i < bpp; ++i) row[i] = static_cast<uint8_t>(row[i] + prior[i]);
        for (size_t i = bpp; i < bytes; ++i)
            row[i] = static_cast<uint8_t>(row[i] + Paeth(row[i - bpp], prior[i], prior[i - bpp]));
        return;
    default: Decline();
    }
}

// A file row (R, G, B[, A] or grey) as the DIB holds it.
void ToDib(const Header& h, const uint8_t* row, uint8_t* out) {
    const size_t width = static_cast<size_t>(h.width);
    switch (h.channels) {
    case 1: std::memcpy(out, row, width); return;
    case 3:
        for (size_t x = 0; x < width; ++x, row += 3, out += 3) out[0] = row[2], out[1] = row[1], out[2] = row[0];
        return;
    default:
        for (size_t x = 0; x < width; ++x, row += 4, out += 4)
            out[0] = row[2], out[1] = row[1], out[2] = row[0], out[3] = row[3];
    }
}

class Inflater {
public:
    explicit Inflater(const Chunks& chunks) : chunks_(chunks) {
        if (inflateInit(&z_) != Z_OK) throw std::bad_alloc();
    }
    ~Inflater() { inflateEnd(&z_); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Exactly size bytes of the image data into out.
    void Read(uint8_t* out, size_t size) {
        z_.next_out = out;
        z_.avail_out = static_cast<uInt>(size);
        while (z_.avail_out) {
            if (z_.avail_in == 0) {
                if (next_ == chunks_.data.size()) Decline();  // the data runs short
                z_.next_in = const_cast<Bytef*>(chunks_.data[next_].first);
                z_.avail_in = static_cast<uInt>(chunks_.data[next_].second);
                ++next_;
            }
            const int result = inflate(&z_, Z_NO_FLUSH);
            if (result == Z_STREAM_END && z_.avail_out) Decline();
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) Decline();
            if (result == Z_BUF_ERROR && z_.avail_in) Decline();
        }
    }
    // Whether the data ends where the rows do, nothing left over.
    bool EndsHere() {
        uint8_t spare;
        z_.next_out = &spare;
        z_.avail_out = 1;
        for (;;) {
            const int result = inflate(&z_, Z_NO_FLUSH);
            if (result == Z_STREAM_END) return z_.avail_out == 1 && z_.avail_in == 0 && next_ == chunks_.data.size();
            if (z_.avail_out == 0 || (result != Z_OK && result != Z_BUF_ERROR)) return false;
            if (z_.avail_in == 0) {
                if (next_ == chunks_.data.size()) return false;
                z_.next_in = const_cast<Bytef*>(chunks_.data[next_].first);
                z_.avail_in = static_cast<uInt>(chunks_.data[next_].second);
                ++next_;
            }
        }
    }

private:
    const Chunks& chunks_;
    z_stream z_ = {};
    size_t next_ = 0;
};

int Prepare(const uint8_t* data, size_t size, Chunks& chunks, size_t& stride) {
    if (const int result = CheckComplete(ImageFormat::kPng, data, size); result != susie::kSuccess)
        return result;
    if (size > kMaxImageBytes) return susie::kNoMemory;
    chunks = ReadChunks(data, size);
    stride = DibStride(chunks.header.width, chunks.header.bitCount());
    if (static_cast<uint64_t>(stride) * static_cast<uint64_t>(chunks.header.height) > kMaxImageBytes)
        return susie::kNoMemory;
    return susie::kSuccess;
}

// work(chunks, stride) on a file whose chunks are read and checked; what
// the platform decoder is left is told in one way.
template <typename Work>
int WithChunks(const uint8_t* data, size_t size, Work&& work) {
    try {
        Chunks chunks;
        size_t stride = 0;
        if (const int result = Prepare(data, size, chunks, stride); result != susie::kSuccess)
            return result;
        return work(chunks, stride);
    } catch (const Declined&) {
        return kLeftToPlatform;
    } catch (const std::bad_alloc&) {
        return kLeftToPlatform;  // the platform decoder may need less
    }
}

}  // namespace

int ReadPngInfo(const uint8_t* data, size_t size, susie::PictureInfoRecord& info) {
    return WithChunks(data, size, [&](const Chunks& chunks, size_t) {
        const Header& h = chunks.header;
        info = {};
        info.width = h.width;
        info.height = h.height;
        info.x_density = DensityOf(h.dpiX);
        info.y_density = DensityOf(h.dpiY);
        info.colorDepth = static_cast<int16_t>(h.bitCount());
        info.hInfo = nullptr;
        return static_cast<int>(susie::kSuccess);
    });
}

int DecodePng(const uint8_t* data, size_t size, HLOCAL& infoHandle, HLOCAL& bitsHandle) {
    return WithChunks(data, size, [&](const Chunks& chunks, size_t stride) {
        const Header& h = chunks.header;
        const std::vector<RGBQUAD> greys = h.channels == 1 ? GrayColours(256) : std::vector<RGBQUAD>();
        DecodedShape shape;
        shape.width = h.width;
        shape.height = h.height;
        shape.bitCount = h.bitCount();
        shape.imageSize = stride * static_cast<size_t>(h.height);
        shape.dpiX = h.dpiX;
        shape.dpiY = h.dpiY;
        shape.palette = greys.data();
        shape.paletteCount = static_cast<uint32_t>(greys.size());
        return HandOverPicture(shape, true, [&](uint8_t* rows) {
            // Each row with its filter byte in front; 8 bytes of zeros to
            // the left of the first pixel, for the filters.
            const size_t bpp = static_cast<size_t>(h.channels);
            std::vector<uint8_t> lines(2 * (h.rowBytes + 16), 0);
            uint8_t* current = lines.data() + 8;
            uint8_t* prior = current + h.rowBytes + 16;
            Inflater inflater(chunks);
            for (int32_t y = 0; y < h.height; ++y) {
                uint8_t filter;
                inflater.Read(&filter, 1);
                inflater.Read(current, h.rowBytes);
                Unfilter(filter, current, prior, h.rowBytes, static_cast<int>(bpp));
                ToDib(h, current, rows + static_cast<size_t>(h.height - 1 - y) * stride);
                std::swap(current, prior);
            }
            if (!inflater.EndsHere()) Decline();
            return static_cast<int>(susie::kSuccess);
        }, infoHandle, bitsHandle);
    });
}

}  // namespace pixlode
