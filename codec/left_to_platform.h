// What our own decoders return for a file they leave to the platform
// decoder (wic_decoder.h): a kind they do not read, or a stream that is not
// exactly right, which the platform decoder reads in its own forgiving way.
#pragma once

namespace pixlode {

constexpr int kLeftToPlatform = -1000;

}  // namespace pixlode
