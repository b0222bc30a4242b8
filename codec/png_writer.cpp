#include "png_writer.h"

#include "com_session.h"
#include "dib_layout.h"
#include "output_file.h"
#include "pixel_rows.h"
#include "settings.h"
#include "susie_plugin.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace pixlode {
namespace {

enum class RowFormat { kIndexed, kBgr24, kBgra32 };

WICPixelFormatGUID PixelFormatOf(RowFormat rows, int bitCount) {
    switch (rows) {
    case RowFormat::kIndexed:
        return bitCount == 1   ? GUID_WICPixelFormat1bppIndexed
               : bitCount == 4 ? GUID_WICPixelFormat4bppIndexed
                               : GUID_WICPixelFormat8bppIndexed;
    case RowFormat::kBgr24: return GUID_WICPixelFormat24bppBGR;
    case RowFormat::kBgra32: return GUID_WICPixelFormat32bppBGRA;
    }
    return GUID_WICPixelFormat24bppBGR;
}

size_t RowBytes(RowFormat rows, const DibLayout& layout) {
    const size_t width = static_cast<size_t>(layout.width);
    switch (rows) {
    case RowFormat::kIndexed: return (width * static_cast<size_t>(layout.bitCount) + 7) / 8;
    case RowFormat::kBgr24: return width * 3;
    case RowFormat::kBgra32: return width * 4;
    }
    return 0;
}

void ConvertRow(RowFormat rows, const DibLayout& layout, const uint8_t* source, uint8_t* out) {
    switch (rows) {
    case RowFormat::kIndexed: std::memcpy(out, source, RowBytes(rows, layout)); return;
    case RowFormat::kBgr24: RowToBgr24(layout, source, out); return;
    case RowFormat::kBgra32: RowToBgra32(layout, source, out); return;
    }
}

int WriteResult(HRESULT hr) { return hr == E_OUTOFMEMORY ? susie::kNoMemory : susie::kWriteError; }

// Encoder options go through the frame's property bag. An option the
// encoder does not know is left out; the picture itself is still right.
void SetOption(IPropertyBag2* bag, const wchar_t* name, VARIANT value) {
    PROPBAG2 option = {};
    option.pstrName = const_cast<LPOLESTR>(name);
    bag->Write(1, &option, &value);
}

void SetEncoderOptions(IPropertyBag2* bag, const EncoderSettings& settings) {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BOOL;
    value.boolVal = settings.pngInterlace ? VARIANT_TRUE : VARIANT_FALSE;
    SetOption(bag, L"InterlaceOption", value);
}

// The colour table as WIC colours. Indices past a short table would make
// the file unreadable for strict decoders, so the table is then filled up
// with black to its full size.
HRESULT SetFramePalette(IWICImagingFactory* factory, IWICBitmapFrameEncode* frame,
                        const DibLayout& layout, const void* bits) {
    std::vector<WICColor> colours;
    for (uint32_t i = 0; i < layout.paletteCount; ++i) {
        const RGBQUAD& c = layout.palette[i];
        colours.push_back(0xFF000000u | (static_cast<WICColor>(c.rgbRed) << 16) |
                          (static_cast<WICColor>(c.rgbGreen) << 8) | c.rgbBlue);
    }
    if (!IndicesWithinPalette(layout, bits)) colours.resize(1u << layout.bitCount, 0xFF000000u);
    base::ComPtr<IWICPalette> palette;
    HRESULT hr = factory->CreatePalette(palette.put());
    if (SUCCEEDED(hr))
        hr = palette->InitializeCustom(colours.data(), static_cast<UINT>(colours.size()));
    if (SUCCEEDED(hr)) hr = frame->SetPalette(palette.get());
    return hr;
}

// Agrees the pixel format with the encoder. An encoder that wants another
// format than the planned one gets 24-bit colour, which all of them take.
int NegotiatePixelFormat(IWICBitmapFrameEncode* frame, const DibLayout& layout, RowFormat& rows) {
    WICPixelFormatGUID format = PixelFormatOf(rows, layout.bitCount);
    if (FAILED(frame->SetPixelFormat(&format))) return susie::kWriteError;
    if (format == PixelFormatOf(rows, layout.bitCount)) return susie::kSuccess;
    rows = RowFormat::kBgr24;
    format = GUID_WICPixelFormat24bppBGR;
    if (FAILED(frame->SetPixelFormat(&format)) || format != GUID_WICPixelFormat24bppBGR)
        return susie::kUnsupportedFormat;
    return susie::kSuccess;
}

HRESULT WriteRows(IWICBitmapFrameEncode* frame, const DibLayout& layout, const void* bits,
                  RowFormat rows) {
    const size_t rowBytes = RowBytes(rows, layout);
    // Room for the in-place widening of RowToBgra32 and 4-byte row alignment.
    const size_t stride = (std::max(rowBytes, static_cast<size_t>(layout.width) * 4) + 3) & ~3u;
    const size_t rowsPerChunk = std::max<size_t>(1, (4u << 20) / stride);
    std::vector<uint8_t> buffer(rowsPerChunk * stride);
    for (int32_t y = 0; y < layout.height;) {
        size_t filled = 0;
        for (; y < layout.height && filled < rowsPerChunk; ++y, ++filled)
            ConvertRow(rows, layout, layout.Row(bits, y), buffer.data() + filled * stride);
        const HRESULT hr = frame->WritePixels(static_cast<UINT>(filled), static_cast<UINT>(stride),
                                              static_cast<UINT>(filled * stride), buffer.data());
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

// Encodes into the temporary file. Every COM object is released on return,
// so the file is closed when the caller moves it into place.
int EncodeToFile(const std::wstring& file, const DibLayout& layout, const void* bits,
                 RowFormat rows) {
    ComSession com;
    if (!com.Usable()) return susie::kInternalError;
    base::ComPtr<IWICImagingFactory> factory = CreateWicFactory();
    if (!factory) return susie::kInternalError;

    base::ComPtr<IWICStream> stream;
    base::ComPtr<IWICBitmapEncoder> encoder;
    base::ComPtr<IWICBitmapFrameEncode> frame;
    base::ComPtr<IPropertyBag2> options;
    HRESULT hr = factory->CreateStream(stream.put());
    if (SUCCEEDED(hr)) hr = stream->InitializeFromFilename(file.c_str(), GENERIC_WRITE);
    if (FAILED(hr)) return WriteResult(hr);
    hr = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.put());
    if (FAILED(hr)) return susie::kInternalError;
    hr = encoder->Initialize(stream.get(), WICBitmapEncoderNoCache);
    if (SUCCEEDED(hr)) hr = encoder->CreateNewFrame(frame.put(), options.put());
    if (FAILED(hr)) return WriteResult(hr);
    if (options) SetEncoderOptions(options.get(), LoadEncoderSettings());
    hr = frame->Initialize(options.get());
    if (SUCCEEDED(hr))
        hr = frame->SetSize(static_cast<UINT>(layout.width), static_cast<UINT>(layout.height));
    if (SUCCEEDED(hr) && layout.xPelsPerMeter > 0 && layout.yPelsPerMeter > 0)
        hr = frame->SetResolution(layout.xPelsPerMeter * 0.0254, layout.yPelsPerMeter * 0.0254);
    if (FAILED(hr)) return WriteResult(hr);

    if (const int result = NegotiatePixelFormat(frame.get(), layout, rows);
        result != susie::kSuccess)
        return result;
    if (rows == RowFormat::kIndexed) {
        hr = SetFramePalette(factory.get(), frame.get(), layout, bits);
        if (FAILED(hr)) return WriteResult(hr);
    }
    hr = WriteRows(frame.get(), layout, bits, rows);
    if (SUCCEEDED(hr)) hr = frame->Commit();
    if (SUCCEEDED(hr)) hr = encoder->Commit();
    if (FAILED(hr)) return WriteResult(hr);
    return susie::kSuccess;
}

RowFormat PngRows(const DibLayout& layout, const void* bits) {
    if (layout.Indexed()) return RowFormat::kIndexed;
    if (layout.alpha.mask != 0 && AnyAlpha(layout, bits)) return RowFormat::kBgra32;
    return RowFormat::kBgr24;
}

}  // namespace

int WritePngFile(const char* path, const BITMAPINFO* info, const void* bits) {
    DibLayout layout;
    if (const int result = ParseDib(info, layout); result != susie::kSuccess) return result;
    if (!bits) return susie::kUnsupportedFormat;
    const RowFormat rows = PngRows(layout, bits);

    PendingOutputFile output;
    if (!output.Create(path)) return susie::kWriteError;
    if (const int result = EncodeToFile(output.TempPath(), layout, bits, rows);
        result != susie::kSuccess)
        return result;
    return output.Commit() ? susie::kSuccess : susie::kWriteError;
}

}  // namespace pixlode
