#include "decoded_blocks.h"

#include "wic_decoder.h"

#include <utility>

namespace codec_test {

Blocks Take(int result, HLOCAL info, HLOCAL bits) {
    Blocks out;
    out.result = result;
    if (result != 0) return out;
    for (auto [handle, target] : {std::pair{info, &out.info}, std::pair{bits, &out.bits}}) {
        const auto* p = static_cast<const uint8_t*>(LocalLock(handle));
        target->assign(p, p + LocalSize(handle));
        LocalUnlock(handle);
        LocalFree(handle);
    }
    return out;
}

Blocks ThroughPlatform(const std::vector<uint8_t>& bytes) {
    HLOCAL info = nullptr, bits = nullptr;
    const int result = pixlode::DecodePictureWithWic(bytes.data(), bytes.size(), info, bits);
    return Take(result, info, bits);
}

}  // namespace codec_test
