#include "wic_decoder.h"

#include "com_session.h"
#include "dib_layout.h"
#include "format_signature.h"
#include "picture_blocks.h"
#include "resolution.h"
#include "unique_handle.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace pixlode {
namespace {

// Where the DIB's colour table comes from: no table, the palette stored in the picture, or an even
// grey ramp.
enum class PaletteSource { kNone, kFrame, kGray };

// Pixels of 16 bits a channel, little-endian words. Wine's format converter
// takes them on and then cannot deliver 24-bit colour or 8-bit grey from
// them (and knows no premultiplied ones at all); where it fails, they are
// copied as they are and brought down here to the high byte of each channel.
struct WideFormat {
    const GUID* format;
    int channels;        // 16-bit words a pixel
    int bitCount;        // of the DIB: 8 (grey), 24 (B, G, R) or 32 (B, G, R, A)
    int order[4];        // the word each byte of a DIB pixel comes from
    bool premultiplied;  // colour times alpha; a DIB holds it straight
};

// The words lie in memory as R, G, B(, A) while a DIB pixel is B, G, R(, A). Order {2, 1, 0}
// therefore fills the first DIB byte from word 2, blue, and the third from word 0, red.
const WideFormat kWideFormats[] = {
    {&GUID_WICPixelFormat16bppGray, 1, 8, {0}, false},
    {&GUID_WICPixelFormat48bppRGB, 3, 24, {2, 1, 0}, false},
    {&GUID_WICPixelFormat64bppRGBA, 4, 32, {2, 1, 0, 3}, false},
    {&GUID_WICPixelFormat64bppPRGBA, 4, 32, {2, 1, 0, 3}, true},
};

// Null means that no narrowing is available for the format; PrepareSource then falls back to
// 24-bit colour.
const WideFormat* WideFormatOf(const WICPixelFormatGUID& format) {
    for (const WideFormat& wide : kWideFormats)
        if (*wide.format == format) return &wide;
    return nullptr;
}

// How the frame's pixels become DIB rows.
struct OutputPlan {
    // The defaults together describe plain 24-bit BGR without a colour table. PlanFor and
    // PrepareSource use them as the last resort, so a changed default changes that fallback too.
    WICPixelFormatGUID copyFormat = GUID_WICPixelFormat24bppBGR;  // what CopyPixels delivers
    bool convert = false;       // copyFormat differs from the frame's own
    int bitCount = 24;          // of the DIB
    bool bitfields565 = false;  // 16-bit 5-6-5 needs BI_BITFIELDS
    PaletteSource palette = PaletteSource::kNone;
    uint32_t grayLevels = 0;    // PaletteSource::kGray
    bool widen2To4 = false;     // 2-bit pixels, which a DIB cannot hold
    const WideFormat* wide = nullptr;  // 16-bit channels, brought down to 8 bits here
};

// Formats whose pixels a DIB holds as they are (or widened from 2 to 4 bits).
struct DirectFormat {
    const GUID* format;
    // Depth of the DIB, not of the frame: 4 for the 2-bit formats.
    int bitCount;
    PaletteSource palette;
    uint32_t grayLevels;
    bool widen2To4;
    bool bitfields565;
};

// At 16 bits BI_RGB already means 5-5-5, so only 5-6-5 asks for masks. The grey formats get a ramp
// because a DIB has no grey type of its own, only indices into a table.
const DirectFormat kDirectFormats[] = {
    {&GUID_WICPixelFormat1bppIndexed, 1, PaletteSource::kFrame, 0, false, false},
    {&GUID_WICPixelFormat2bppIndexed, 4, PaletteSource::kFrame, 0, true, false},
    {&GUID_WICPixelFormat4bppIndexed, 4, PaletteSource::kFrame, 0, false, false},
    {&GUID_WICPixelFormat8bppIndexed, 8, PaletteSource::kFrame, 0, false, false},
    {&GUID_WICPixelFormatBlackWhite, 1, PaletteSource::kGray, 2, false, false},
    {&GUID_WICPixelFormat2bppGray, 4, PaletteSource::kGray, 4, true, false},
    {&GUID_WICPixelFormat4bppGray, 4, PaletteSource::kGray, 16, false, false},
    {&GUID_WICPixelFormat8bppGray, 8, PaletteSource::kGray, 256, false, false},
    {&GUID_WICPixelFormat16bppBGR555, 16, PaletteSource::kNone, 0, false, false},
    {&GUID_WICPixelFormat16bppBGR565, 16, PaletteSource::kNone, 0, false, true},
    {&GUID_WICPixelFormat24bppBGR, 24, PaletteSource::kNone, 0, false, false},
    {&GUID_WICPixelFormat32bppBGR, 32, PaletteSource::kNone, 0, false, false},
    {&GUID_WICPixelFormat32bppBGRA, 32, PaletteSource::kNone, 0, false, false},
};

// Consulted only when WIC cannot say whether a format has alpha. 32bppBGRA is not listed because
// kDirectFormats catches it before HasAlpha is asked.
const GUID* const kAlphaFormats[] = {
    &GUID_WICPixelFormat32bppRGBA,  &GUID_WICPixelFormat32bppPBGRA,
    &GUID_WICPixelFormat32bppPRGBA, &GUID_WICPixelFormat64bppRGBA,
    &GUID_WICPixelFormat64bppBGRA,  &GUID_WICPixelFormat64bppPRGBA,
    &GUID_WICPixelFormat64bppPBGRA, &GUID_WICPixelFormat16bppBGRA5551,
    &GUID_WICPixelFormat128bppRGBAFloat, &GUID_WICPixelFormat128bppPRGBAFloat,
    &GUID_WICPixelFormat64bppRGBAHalf,   &GUID_WICPixelFormat32bppRGBA1010102,
};

// Asks WIC's own description of the format first and falls back to the list above. A format that
// neither knows counts as opaque, and its picture becomes 24-bit.
bool HasAlpha(IWICImagingFactory* factory, const WICPixelFormatGUID& format) {
    base::ComPtr<IWICComponentInfo> component;
    base::ComPtr<IWICPixelFormatInfo2> info;
    BOOL transparency = FALSE;
    if (SUCCEEDED(factory->CreateComponentInfo(format, component.put())) &&
        SUCCEEDED(component.As(info)) && SUCCEEDED(info->SupportsTransparency(&transparency)))
        return transparency != FALSE;
    return std::any_of(std::begin(kAlphaFormats), std::end(kAlphaFormats),
                       [&](const GUID* g) { return *g == format; });
}

// A format in kDirectFormats is copied unchanged, with convert left false. Otherwise 16-bit grey
// aims at 8-bit grey, formats with alpha at 32-bit BGRA and the rest at 24-bit BGR: 48bppRGB ends
// at 24 bits, 64bppRGBA at 32. The plan is provisional, since PrepareSource replaces it when the
// conversion fails.
OutputPlan PlanFor(IWICImagingFactory* factory, const WICPixelFormatGUID& native) {
    OutputPlan plan;
    for (const DirectFormat& direct : kDirectFormats) {
        if (*direct.format != native) continue;
        plan.copyFormat = native;
        plan.bitCount = direct.bitCount;
        plan.palette = direct.palette;
        plan.grayLevels = direct.grayLevels;
        plan.widen2To4 = direct.widen2To4;
        plan.bitfields565 = direct.bitfields565;
        return plan;
    }
    plan.convert = true;
    if (native == GUID_WICPixelFormat16bppGray) {
        plan.copyFormat = GUID_WICPixelFormat8bppGray;
        plan.bitCount = 8;
        plan.palette = PaletteSource::kGray;
        plan.grayLevels = 256;
    } else if (HasAlpha(factory, native)) {
        plan.copyFormat = GUID_WICPixelFormat32bppBGRA;
        plan.bitCount = 32;
    }
    return plan;
}

// For a frame whose 16-bit channels are brought down here: its pixels are
// copied as the decoder delivers them.
OutputPlan WidePlan(const WideFormat& wide) {
    // convert stays false because the frame itself is the source; CopyRows takes its narrowing
    // path when wide is set.
    OutputPlan plan;
    plan.copyFormat = *wide.format;
    plan.bitCount = wide.bitCount;
    if (wide.bitCount == 8) {
        plan.palette = PaletteSource::kGray;
        plan.grayLevels = 256;
    }
    // Points into the static kWideFormats table, so it stays valid when the plan is copied.
    plan.wide = &wide;
    return plan;
}

// A source that delivers the frame's pixels in format, or null. Wine's
// converter accepts pairs it has no conversion for and fails only when asked
// for pixels: one pixel is asked for here, so that the failure shows now.
base::ComPtr<IWICBitmapSource> ConvertedSource(const WICPixelFormatGUID& format,
                                               IWICBitmapFrameDecode* frame) {
    base::ComPtr<IWICBitmapSource> source;
    const WICRect first = {0, 0, 1, 1};
    // The target formats used here need at most 4 bytes a pixel, so 16 is ample as both the stride
    // and the buffer size.
    BYTE pixel[16];
    if (FAILED(WICConvertBitmapSource(format, frame, source.put())) ||
        FAILED(source->CopyPixels(&first, sizeof(pixel), sizeof(pixel), pixel)))
        source.reset();
    return source;
}

// Expects a failure code: whatever is not listed counts as broken data, and S_OK would too.
int DecodeResult(HRESULT hr) {
    switch (hr) {
    case E_OUTOFMEMORY: return susie::kNoMemory;
    case WINCODEC_ERR_COMPONENTNOTFOUND:
    case WINCODEC_ERR_UNKNOWNIMAGEFORMAT:
    case WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT:
    case WINCODEC_ERR_UNSUPPORTEDOPERATION:
    case WINCODEC_ERR_UNSUPPORTEDVERSION: return susie::kUnsupportedFormat;
    default: return susie::kBrokenData;
    }
}

// kUnknown gives GUID_NULL, but Open has already returned for such data.
GUID ContainerOf(ImageFormat format) {
    switch (format) {
    case ImageFormat::kBmp: return GUID_ContainerFormatBmp;
    case ImageFormat::kPng: return GUID_ContainerFormatPng;
    case ImageFormat::kJpeg: return GUID_ContainerFormatJpeg;
    case ImageFormat::kGif: return GUID_ContainerFormatGif;
    case ImageFormat::kTiff: return GUID_ContainerFormatTiff;
    case ImageFormat::kUnknown: break;
    }
    return GUID_NULL;
}

// The first frame of a picture, opened with the decoder its signature
// names, and the source its pixels are copied from.
class OpenedPicture {
public:
    // Call this first; the accessors are meaningful only after it returns kSuccess. The data must
    // outlive this object unchanged, because the WIC stream reads it in place and pixels may be
    // decoded only when they are copied.
    int Open(const uint8_t* data, size_t size);

    IWICImagingFactory* factory() const { return factory_.get(); }
    IWICBitmapDecoder* decoder() const { return decoder_.get(); }
    IWICBitmapFrameDecode* frame() const { return frame_.get(); }
    IWICBitmapSource* source() const { return source_.get(); }
    const OutputPlan& plan() const { return plan_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    // Depends on the plan's depth, so it is right only once the plan is final. A 24-bit row of 5
    // pixels has 15 bytes and is padded to 16.
    size_t stride() const { return DibStride(width_, plan_.bitCount); }
    size_t imageSize() const { return stride() * static_cast<size_t>(height_); }

private:
    int PrepareSource();

    ComSession com_;  // first in, last out: every object below is released before it
    base::ComPtr<IWICImagingFactory> factory_;
    base::ComPtr<IWICStream> stream_;
    base::ComPtr<IWICBitmapDecoder> decoder_;
    base::ComPtr<IWICBitmapFrameDecode> frame_;
    base::ComPtr<IWICBitmapSource> source_;
    OutputPlan plan_;
    int32_t width_ = 0;
    int32_t height_ = 0;
};

int OpenedPicture::Open(const uint8_t* data, size_t size) {
    // Format and completeness are judged from the bytes alone, before any WIC object is created.
    const ImageFormat format = IdentifyFormat(data, size);
    if (format == ImageFormat::kUnknown) return susie::kUnsupportedFormat;
    if (const int result = CheckComplete(format, data, size); result != susie::kSuccess)
        return result;
    // The stream takes its length as a DWORD, so the size is bounded before the cast below.
    if (size > kMaxImageBytes) return susie::kNoMemory;

    if (!com_.Usable()) return susie::kInternalError;
    factory_ = CreateWicFactory();
    if (!factory_) return susie::kInternalError;
    HRESULT hr = factory_->CreateStream(stream_.put());
    if (SUCCEEDED(hr))
        hr = stream_->InitializeFromMemory(const_cast<BYTE*>(data), static_cast<DWORD>(size));
    if (FAILED(hr)) return susie::kNoMemory;
    if (FAILED(factory_->CreateDecoder(ContainerOf(format), nullptr, decoder_.put())))
        return susie::kUnsupportedFormat;
    hr = decoder_->Initialize(stream_.get(), WICDecodeMetadataCacheOnDemand);
    if (SUCCEEDED(hr)) hr = decoder_->GetFrame(0, frame_.put());
    // Each step runs only if the one before succeeded, so DecodeResult sees the first failure.
    UINT width = 0, height = 0;
    if (SUCCEEDED(hr)) hr = frame_->GetSize(&width, &height);
    if (FAILED(hr)) return DecodeResult(hr);
    // Checked while still unsigned: the casts to int32_t and all later size arithmetic rely on
    // both sides being from 1 to kMaxDimension.
    if (width == 0 || height == 0 || width > static_cast<UINT>(kMaxDimension) ||
        height > static_cast<UINT>(kMaxDimension))
        return susie::kBrokenData;
    width_ = static_cast<int32_t>(width);
    height_ = static_cast<int32_t>(height);
    return PrepareSource();
}

// Tries in turn the frame as it is, WIC's converter, the frame's raw 16-bit channels narrowed
// here, and finally WIC's conversion to 24-bit BGR. Whenever the source changes, plan_ must change
// with it, because stride, palette and row copying all follow the plan.
int OpenedPicture::PrepareSource() {
    WICPixelFormatGUID native = {};
    if (const HRESULT hr = frame_->GetPixelFormat(&native); FAILED(hr)) return DecodeResult(hr);
    plan_ = PlanFor(factory_.get(), native);
    if (!plan_.convert) {
        frame_.As(source_);
    } else if (!(source_ = ConvertedSource(plan_.copyFormat, frame_.get()))) {
        if (const WideFormat* wide = WideFormatOf(native)) {
            plan_ = WidePlan(*wide);
            frame_.As(source_);
        } else {
            // No converter to grey: colour will do.
            plan_ = OutputPlan{};
            // The reset plan already names 24-bit BGR without a palette; only the flag must be set
            // again.
            plan_.convert = true;
            source_ = ConvertedSource(plan_.copyFormat, frame_.get());
            if (!source_) return susie::kUnsupportedFormat;
        }
    }
    // The results of the As calls above are not looked at; an interface that was not delivered
    // shows up here as a null source_.
    if (!source_) return susie::kInternalError;
    // Computed in 64 bits because imageSize() multiplies in size_t, which is 32 bits wide in a
    // 32-bit process. There 40000 rows of 120000 bytes, 4800000000 in all, would wrap to
    // 505032704. The check follows the final plan, since a fallback can change the depth.
    if (static_cast<uint64_t>(stride()) * static_cast<uint64_t>(height_) > kMaxImageBytes)
        return susie::kNoMemory;
    return susie::kSuccess;
}

std::vector<RGBQUAD> FramePalette(const OpenedPicture& picture) {
    const uint32_t most = 1u << (picture.plan().widen2To4 ? 2 : picture.plan().bitCount);
    base::ComPtr<IWICPalette> palette;
    UINT count = 0;
    std::vector<WICColor> colours(most);
    if (SUCCEEDED(picture.factory()->CreatePalette(palette.put())) &&
        (SUCCEEDED(picture.frame()->CopyPalette(palette.get())) ||
         SUCCEEDED(picture.decoder()->CopyPalette(palette.get()))) &&
        SUCCEEDED(palette->GetColors(most, colours.data(), &count)) && count > 0) {
        std::vector<RGBQUAD> out(std::min<UINT>(count, most));
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = RGBQUAD{static_cast<BYTE>(colours[i]), static_cast<BYTE>(colours[i] >> 8),
                             static_cast<BYTE>(colours[i] >> 16), 0};
        return out;
    }
    return GrayColours(most);  // an indexed picture without colours: show its indices
}

std::vector<RGBQUAD> PaletteOf(const OpenedPicture& picture) {
    switch (picture.plan().palette) {
    case PaletteSource::kFrame: return FramePalette(picture);
    case PaletteSource::kGray: return GrayColours(picture.plan().grayLevels);
    case PaletteSource::kNone: break;
    }
    return {};
}

// Two-bit pixels to four-bit ones, the index unchanged.
void Widen2To4(const uint8_t* in, uint8_t* out, int32_t width) {
    for (int32_t x = 0; x < width; ++x) {
        // The leftmost pixel sits in the highest two bits. Byte 0x1B holds 0, 1, 2, 3 and becomes
        // the two bytes 0x01 and 0x23.
        const uint8_t index = (in[x >> 2] >> (6 - 2 * (x & 3))) & 0x3;
        // An even pixel assigns the whole byte and so clears its low half, which lets the odd
        // pixel after it be ORed in. With an odd width the last low half stays 0.
        if (x & 1)
            out[x >> 1] |= index;
        else
            out[x >> 1] = static_cast<uint8_t>(index << 4);
    }
}

// One row of 16-bit channels to DIB bytes: the high byte of each word, the
// colour first freed of premultiplied alpha.
void NarrowRow(const WideFormat& wide, const uint8_t* in, uint8_t* out, int32_t width) {
    const int bytes = wide.bitCount / 8;
    const auto word = [](const uint8_t* p) { return static_cast<uint32_t>(p[0] | p[1] << 8); };
    for (int32_t x = 0; x < width; ++x, in += 2 * wide.channels, out += bytes) {
        for (int i = 0; i < bytes; ++i) {
            uint32_t value = word(in + 2 * wide.order[i]);
            // Only the three colour bytes are divided; alpha, at i == 3, is narrowed as it is.
            if (wide.premultiplied && i < 3) {
                const uint32_t alpha = word(in + 2 * wide.order[3]);
                // Colour 0x4000 at alpha 0x8000 comes out as 0x7FFF, stored as 0x7F. The largest
                // product, 0xFFFF * 0xFFFF, still fits in 32 bits. The minimum catches a colour
                // greater than its alpha, and alpha 0 gives black instead of a division by zero.
                value = alpha ? std::min(value * 0xFFFFu / alpha, 0xFFFFu) : 0;
            }
            // The low byte is cut off without rounding: 0x12FF becomes 0x12.
            out[i] = static_cast<uint8_t>(value >> 8);
        }
    }
}

// Copies the pixels top-down into rows, then turns them bottom-up.
HRESULT CopyRows(const OpenedPicture& picture, uint8_t* rows) {
    // rows must hold imageSize() bytes. The narrowing and widening paths write each row straight
    // to its bottom-up place; only the plain path copies top-down and reverses afterwards.
    const size_t stride = picture.stride();
    const int32_t height = picture.height();
    if (const WideFormat* wide = picture.plan().wide) {
        // A row at a time: the whole picture at 16 bits a channel would take
        // twice the room of the DIB.
        const size_t wideStride = static_cast<size_t>(picture.width()) * 2 * wide->channels;
        std::vector<uint8_t> wideRow(wideStride);
        for (int32_t y = 0; y < height; ++y) {
            const WICRect line = {0, y, picture.width(), 1};
            const HRESULT hr =
                picture.source()->CopyPixels(&line, static_cast<UINT>(wideStride),
                                             static_cast<UINT>(wideStride), wideRow.data());
            if (FAILED(hr)) return hr;
            // Source row 0 is the top one and goes to the last DIB row: with a height of 3, rows
            // 0, 1, 2 land at 2, 1, 0.
            NarrowRow(*wide, wideRow.data(), rows + static_cast<size_t>(height - 1 - y) * stride,
                      picture.width());
        }
        return S_OK;
    }
    if (picture.plan().widen2To4) {
        // The 2-bit copy has its own stride, smaller than the DIB's, and takes about half the
        // DIB's room, so it is fetched in one call.
        const size_t narrowStride = DibStride(picture.width(), 2);
        std::vector<uint8_t> narrow(narrowStride * static_cast<size_t>(height));
        const HRESULT hr =
            picture.source()->CopyPixels(nullptr, static_cast<UINT>(narrowStride),
                                         static_cast<UINT>(narrow.size()), narrow.data());
        if (FAILED(hr)) return hr;
        for (int32_t y = 0; y < height; ++y)
            Widen2To4(narrow.data() + static_cast<size_t>(y) * narrowStride,
                      rows + static_cast<size_t>(height - 1 - y) * stride, picture.width());
        return S_OK;
    }
    const HRESULT hr = picture.source()->CopyPixels(nullptr, static_cast<UINT>(stride),
                                                    static_cast<UINT>(picture.imageSize()), rows);
    if (FAILED(hr)) return hr;
    ReverseRows(rows, static_cast<size_t>(height), stride);
    return S_OK;
}

}  // namespace

// Goes through the same opening and planning as a decode but does not copy the picture. colorDepth
// is thus the DIB's depth, not the file's: a 2-bit picture reports 4.
int ReadPictureInfoWithWic(const uint8_t* data, size_t size, susie::PictureInfoRecord& info) {
    OpenedPicture picture;
    if (const int result = picture.Open(data, size); result != susie::kSuccess) return result;
    double dpiX = 0, dpiY = 0;
    // A missing resolution is no error; 0 passes through DensityOf as 0.
    if (FAILED(picture.frame()->GetResolution(&dpiX, &dpiY))) dpiX = dpiY = 0;
    // Reached only after Open has succeeded, so a failure leaves the caller's record as it was.
    // Clearing it also sets left and top to 0.
    info = {};
    info.width = picture.width();
    info.height = picture.height();
    info.x_density = DensityOf(dpiX);
    info.y_density = DensityOf(dpiY);
    info.colorDepth = static_cast<int16_t>(picture.plan().bitCount);
    info.hInfo = nullptr;
    return susie::kSuccess;
}

int DecodePictureWithWic(const uint8_t* data, size_t size, HLOCAL& infoHandle, HLOCAL& bitsHandle) {
    OpenedPicture picture;
    if (const int result = picture.Open(data, size); result != susie::kSuccess) return result;
    const OutputPlan& plan = picture.plan();
    const std::vector<RGBQUAD> palette = PaletteOf(picture);
    DecodedShape shape;
    shape.width = picture.width();
    shape.height = picture.height();
    shape.bitCount = plan.bitCount;
    shape.bitfields565 = plan.bitfields565;
    shape.imageSize = picture.imageSize();
    shape.palette = palette.data();
    shape.paletteCount = static_cast<uint32_t>(palette.size());

    if (FAILED(picture.frame()->GetResolution(&shape.dpiX, &shape.dpiY))) shape.dpiX = shape.dpiY = 0;
    return HandOverPicture(shape, true, [&](uint8_t* rows) {
        const HRESULT hr = CopyRows(picture, rows);
        return FAILED(hr) ? DecodeResult(hr) : static_cast<int>(susie::kSuccess);
    }, infoHandle, bitsHandle);
}

}  // namespace pixlode
