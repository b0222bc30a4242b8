/*
 * Picks the decoder for an already opened PictureInput, once for the picture's description and
 * once for its pixels. Both entry points first call Route, which judges by the head bytes alone.
 * If it does not choose the direct BMP path, they load the whole input and try the JPEG or PNG
 * decoder, with WIC as the last resort.
 */
#include "picture_decoder.h"

#include "bmp_reader.h"
#include "format_signature.h"
#include "jpeg_decoder.h"
#include "png_decoder.h"
#include "wic_decoder.h"

namespace pixlode {
namespace {

// 0 with route kDirect and the plan when the picture is a BMP read
// directly; 0 with route kPlatform for any other picture; or a SusieResult.
int Route(const PictureInput& input, BmpRoute& route, DirectBmp& plan) {
    // Set first because only PlanBmp may change it; plan means nothing unless route ends up
    // kDirect.
    route = BmpRoute::kPlatform;
    switch (IdentifyFormat(input.head(), input.headSize())) {
    case ImageFormat::kUnknown: return susie::kUnsupportedFormat;
    case ImageFormat::kBmp: return PlanBmp(input.head(), input.headSize(), input.size(), route, plan);
    default: return susie::kSuccess;
    }
}

}  // namespace

int ReadPictureInfo(PictureInput& input, susie::PictureInfoRecord& info) {
    BmpRoute route;
    DirectBmp plan;
    if (const int result = Route(input, route, plan); result != susie::kSuccess) return result;
    if (route == BmpRoute::kDirect) {
        DirectBmpInfo(plan, info);
        return susie::kSuccess;
    }
    if (const int result = input.LoadWhole(); result != susie::kSuccess) return result;
    // Taken after LoadWhole, which lowers size() if the file shrank: opened at 5000 bytes and cut
    // to 1000, it gives 1000 here.
    const size_t size = static_cast<size_t>(input.size());
    const ImageFormat format = IdentifyFormat(input.head(), input.headSize());
    if (format == ImageFormat::kJpeg || format == ImageFormat::kPng)
        if (const int result = format == ImageFormat::kJpeg ? ReadJpegInfo(input.data(), size, info)
                                                            : ReadPngInfo(input.data(), size, info);
            result != kLeftToPlatform)
            return result;
    return ReadPictureInfoWithWic(input.data(), size, info);
}

int DecodePicture(PictureInput& input, HLOCAL& info, HLOCAL& bits) {
    BmpRoute route;
    DirectBmp plan;
    if (const int result = Route(input, route, plan); result != susie::kSuccess) return result;
    if (route == BmpRoute::kDirect) return ReadDirectBmp(input, plan, info, bits);
    if (const int result = input.LoadWhole(); result != susie::kSuccess) return result;
    const size_t size = static_cast<size_t>(input.size());
    const ImageFormat format = IdentifyFormat(input.head(), input.headSize());
    // Only kLeftToPlatform falls through to WIC, as for a PNG with a PLTE chunk; any other result
    // is final, errors such as kNoMemory included.
    if (format == ImageFormat::kJpeg || format == ImageFormat::kPng)
        if (const int result = format == ImageFormat::kJpeg ? DecodeJpeg(input.data(), size, info, bits)
                                                            : DecodePng(input.data(), size, info, bits);
            result != kLeftToPlatform)
            return result;
    return DecodePictureWithWic(input.data(), size, info, bits);
}

}  // namespace pixlode
