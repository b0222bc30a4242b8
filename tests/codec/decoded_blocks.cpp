/*
 * Runs one picture file through a chosen decoder path and brings the outcome into a common form,
 * so that two paths can be set side by side. Each path starts with null handles and ends in the
 * same step, which copies the blocks out and frees them.
 */
#include "decoded_blocks.h"

#include "picture_decoder.h"
#include "picture_input.h"
#include "wic_decoder.h"

#include <gtest/gtest.h>

#include <utility>

namespace codec_test {

Blocks Take(int result, HLOCAL info, HLOCAL bits) {
    Blocks out;
    out.result = result;
    if (result != 0) return out;
    for (auto [handle, target] : {std::pair{info, &out.info}, std::pair{bits, &out.bits}}) {
        const auto* p = static_cast<const uint8_t*>(LocalLock(handle));
        // The length is the block's allocated size, so a comparison also notices blocks of
        // different sizes.
        target->assign(p, p + LocalSize(handle));
        LocalUnlock(handle);
        LocalFree(handle);
    }
    return out;
}

void ExpectSameBlocks(const Blocks& expected, const Blocks& actual, const std::string& what) {
    // A differing result ends the comparison here, as the blocks would mean nothing; two equal
    // failures pass with empty blocks.
    ASSERT_EQ(actual.result, expected.result) << what;
    EXPECT_EQ(actual.info, expected.info) << what << ": header and colour table";
    EXPECT_EQ(actual.bits, expected.bits) << what << ": rows";
}

Blocks ThroughPlatform(const std::vector<uint8_t>& bytes) {
    HLOCAL info = nullptr, bits = nullptr;
    const int result = pixlode::DecodePictureWithWic(bytes.data(), bytes.size(), info, bits);
    return Take(result, info, bits);
}

Blocks ThroughLibrary(const std::vector<uint8_t>& bytes) {
    pixlode::PictureInput input;
    // EXPECT, since ASSERT cannot return from a function with a value.
    EXPECT_EQ(input.Open(reinterpret_cast<LPCSTR>(bytes.data()), static_cast<LONG_PTR>(bytes.size()),
                         susie::kInputMemory),
              0);
    HLOCAL info = nullptr, bits = nullptr;
    const int result = pixlode::DecodePicture(input, info, bits);
    return Take(result, info, bits);
}

Blocks ThroughOwn(OwnDecoder decode, const std::vector<uint8_t>& bytes) {
    HLOCAL info = nullptr, bits = nullptr;
    const int result = decode(bytes.data(), bytes.size(), info, bits);
    return Take(result, info, bits);
}

}  // namespace codec_test
