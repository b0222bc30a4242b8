/*
 * Turns picture files into 24-bit BGR rows and such rows into PNG files, through WIC. Each public
 * function first sets up COM for the thread with a ComScope, then calls Encode or Decode, which
 * make their own factory. The interfaces are locals of those inner functions, so they are released
 * before the scope can close COM. Any failed step ends the work with false.
 */
#include "png_file.h"

#include <wincodec.h>

#include "com_ptr.h"
#include "test_support.h"

namespace e2e {

namespace {

// COM for this thread while it lives; the test program may or may not have
// set it up already, and each successful CoInitializeEx needs its match.
class ComScope {
public:
    // S_FALSE, given when the thread already has COM in this mode, counts as success and must be
    // matched too. A thread set up in the other mode gets a failure, and then nothing may be
    // undone here.
    ComScope() : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComScope() {
        if (initialised_) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    bool initialised_;
};

using testing_support::Wide;

bool CreateFactory(base::ComPtr<IWICImagingFactory>& factory) {
    return SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                      factory.put_void()));
}

bool Encode(const Pixels& pixels, const std::string& pngPath) {
    base::ComPtr<IWICImagingFactory> factory;
    if (!CreateFactory(factory)) return false;
    const std::wstring widePath = Wide(pngPath);

    base::ComPtr<IWICStream> stream;
    base::ComPtr<IWICBitmapEncoder> encoder;
    base::ComPtr<IWICBitmapFrameEncode> frame;
    base::ComPtr<IPropertyBag2> options;
    if (FAILED(factory->CreateStream(stream.put())) ||
        FAILED(stream->InitializeFromFilename(widePath.c_str(), GENERIC_WRITE)) ||
        FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.put())) ||
        FAILED(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache)) ||
        FAILED(encoder->CreateNewFrame(frame.put(), options.put())) || FAILED(frame->Initialize(options.get())) ||
        FAILED(frame->SetSize(pixels.width, pixels.height)))
        return false;
    // The encoder answers with the nearest format it can write; anything
    // but the one asked for would need a conversion.
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    if (FAILED(frame->SetPixelFormat(&format)) || format != GUID_WICPixelFormat24bppBGR) return false;
    // The frame is committed before the encoder, whose commit completes the file.
    return SUCCEEDED(frame->WritePixels(pixels.height, pixels.stride, static_cast<UINT>(pixels.bytes.size()),
                                        const_cast<BYTE*>(pixels.bytes.data()))) &&
           SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
}

bool Decode(const std::string& path, Pixels& pixels) {
    base::ComPtr<IWICImagingFactory> factory;
    base::ComPtr<IWICBitmapDecoder> decoder;
    base::ComPtr<IWICBitmapFrameDecode> frame;
    base::ComPtr<IWICBitmapSource> converted;
    if (!CreateFactory(factory) ||
        FAILED(factory->CreateDecoderFromFilename(Wide(path).c_str(), nullptr, GENERIC_READ,
                                                  WICDecodeMetadataCacheOnDemand, decoder.put())) ||
        FAILED(decoder->GetFrame(0, frame.put())) ||
        FAILED(WICConvertBitmapSource(GUID_WICPixelFormat24bppBGR, frame.get(), converted.put())) ||
        FAILED(converted->GetSize(&pixels.width, &pixels.height)))
        return false;
    // Rounds the row up to a multiple of 4: a width of 5 needs 15 bytes and gets 16, a width of 4
    // needs 12 and keeps 12.
    pixels.stride = (pixels.width * 3 + 3) & ~3u;
    pixels.bytes.assign(static_cast<size_t>(pixels.stride) * pixels.height, 0);
    // The null rectangle asks for the whole picture. The size and zeroed rows are already set
    // here, so `pixels` has meaning only when the result is true.
    return SUCCEEDED(converted->CopyPixels(nullptr, pixels.stride, static_cast<UINT>(pixels.bytes.size()),
                                           pixels.bytes.data()));
}

}  // namespace

bool ReadPicture(const std::string& path, Pixels& pixels) {
    ComScope com;
    // Cleared first, so that a failure leaves nothing of an earlier picture.
    pixels = Pixels{};
    return Decode(path, pixels);
}

bool WritePng(const Pixels& pixels, const std::string& pngPath) {
    ComScope com;
    return Encode(pixels, pngPath);
}

}  // namespace e2e
