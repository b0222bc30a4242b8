#include "jpeg_encoder.h"

#include <algorithm>
#include <bit>
#include <array>
#include <cstring>
#include <vector>

#include <emmintrin.h>

namespace pixlode {
namespace {

// Position in the 8x8 block (row-major) of each coefficient in zigzag order.
constexpr uint8_t kZigzag[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// The example tables of the JPEG standard (Annex K), row-major.
constexpr uint8_t kLumaQuant[64] = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr uint8_t kChromaQuant[64] = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// Huffman tables of Annex K.3: code counts per length 1..16, then symbols.
struct HuffmanTable {
    uint8_t counts[16];
    std::vector<uint8_t> symbols;
};

const HuffmanTable kDcLuma = {{0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0},
                             {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}};
const HuffmanTable kDcChroma = {{0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0},
                               {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}};
const HuffmanTable kAcLuma = {
    {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d},
    {0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61,
     0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52,
     0xd1, 0xf0, 0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25,
     0x26, 0x27, 0x28, 0x29, 0x2a, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45,
     0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64,
     0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83,
     0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99,
     0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6,
     0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3,
     0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8,
     0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa}};
const HuffmanTable kAcChroma = {
    {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77},
    {0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61,
     0x71, 0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33,
     0x52, 0xf0, 0x15, 0x62, 0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18,
     0x19, 0x1a, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44,
     0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63,
     0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a,
     0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97,
     0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4,
     0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca,
     0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7,
     0xe8, 0xe9, 0xea, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa}};

// Code and length of every symbol (Annex C).
struct HuffmanCodes {
    uint16_t code[256] = {};
    uint8_t length[256] = {};
};

HuffmanCodes BuildCodes(const HuffmanTable& table) {
    HuffmanCodes codes;
    uint32_t code = 0;
    size_t k = 0;
    for (int length = 1; length <= 16; ++length) {
        for (int i = 0; i < table.counts[length - 1]; ++i, ++k, ++code) {
            codes.code[table.symbols[k]] = static_cast<uint16_t>(code);
            codes.length[table.symbols[k]] = static_cast<uint8_t>(length);
        }
        code <<= 1;
    }
    return codes;
}

// The IJG scaling: 50 gives the standard's tables, 100 all ones.
std::array<uint8_t, 64> ScaleQuant(const uint8_t* base, int quality) {
    quality = std::clamp(quality, 1, 100);
    const int scale = quality < 50 ? 5000 / quality : 200 - quality * 2;
    std::array<uint8_t, 64> out;
    for (int i = 0; i < 64; ++i)
        out[i] = static_cast<uint8_t>(std::clamp((base[i] * scale + 50) / 100, 1, 255));
    return out;
}

// The AAN forward DCT leaves each coefficient scaled by these factors
// (times 8); they are folded into the quantisation divisors.
constexpr float kAanScale[8] = {1.0f,         1.387039845f, 1.306562965f, 1.175875602f,
                                1.0f,         0.785694958f, 0.541196100f, 0.275899379f};

std::array<float, 64> Reciprocals(const std::array<uint8_t, 64>& quant) {
    std::array<float, 64> out;
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col)
            out[row * 8 + col] =
                1.0f / (quant[row * 8 + col] * kAanScale[row] * kAanScale[col] * 8.0f);
    return out;
}

// One pass of the Arai-Agui-Nakajima DCT over 8 values spaced step apart.
inline void Dct8(float* d, int step) {
    float* p[8];
    for (int i = 0; i < 8; ++i) p[i] = d + i * step;
    const float t0 = *p[0] + *p[7], t7 = *p[0] - *p[7];
    const float t1 = *p[1] + *p[6], t6 = *p[1] - *p[6];
    const float t2 = *p[2] + *p[5], t5 = *p[2] - *p[5];
    const float t3 = *p[3] + *p[4], t4 = *p[3] - *p[4];

    const float t10 = t0 + t3, t13 = t0 - t3, t11 = t1 + t2, t12 = t1 - t2;
    *p[0] = t10 + t11;
    *p[4] = t10 - t11;
    const float z1 = (t12 + t13) * 0.707106781f;
    *p[2] = t13 + z1;
    *p[6] = t13 - z1;

    const float o10 = t4 + t5, o11 = t5 + t6, o12 = t6 + t7;
    const float z5 = (o10 - o12) * 0.382683433f;
    const float z2 = 0.541196100f * o10 + z5;
    const float z4 = 1.306562965f * o12 + z5;
    const float z3 = o11 * 0.707106781f;
    const float z11 = t7 + z3, z13 = t7 - z3;
    *p[5] = z13 + z2;
    *p[3] = z13 - z2;
    *p[1] = z11 + z4;
    *p[7] = z11 - z4;
}

// Entropy-coded output: bits gathered MSB first, 0xFF bytes followed by 0x00.
class BitWriter {
public:
    explicit BitWriter(const JpegByteWriter& write) : write_(write) { buffer_.reserve(kChunk + 8); }

    void Put(uint32_t bits, int count) {
        accumulator_ = (accumulator_ << count) | (bits & ((1u << count) - 1));
        pending_ += count;
        while (pending_ >= 8) {
            pending_ -= 8;
            const uint8_t byte = static_cast<uint8_t>(accumulator_ >> pending_);
            buffer_.push_back(byte);
            if (byte == 0xFF) buffer_.push_back(0x00);
        }
        if (buffer_.size() >= kChunk) Flush();
    }
    void PutBytes(const uint8_t* data, size_t size) {
        buffer_.insert(buffer_.end(), data, data + size);
        if (buffer_.size() >= kChunk) Flush();
    }
    // Pads the last byte with 1 bits, as the standard asks.
    void AlignToByte() {
        if (pending_ > 0) Put(0x7F, 8 - pending_);
    }
    void Flush() {
        if (ok_ && !buffer_.empty()) ok_ = write_(buffer_.data(), buffer_.size());
        buffer_.clear();
    }
    bool ok() const { return ok_; }

private:
    static constexpr size_t kChunk = 64 * 1024;
    const JpegByteWriter& write_;
    std::vector<uint8_t> buffer_;
    uint32_t accumulator_ = 0;
    int pending_ = 0;
    bool ok_ = true;
};

struct Component {
    std::array<float, 64> divisors;
    const HuffmanCodes* dc;
    const HuffmanCodes* ac;
    int lastDc = 0;
};

int BitLength(int value) {
    return std::bit_width(static_cast<unsigned>(value < 0 ? -value : value));
}

// Rounds coefficient times reciprocal divisor to the nearest integer, eight
// at a time. Baseline codes cover DC differences of up to 11 bits and AC
// values of up to 10; 8-bit samples stay inside, the clamp only guards
// rounding.
void Quantize(const float block[64], const float divisors[64], int16_t out[64]) {
    const __m128i low = _mm_set1_epi16(-1023), high = _mm_set1_epi16(1023);
    for (int i = 0; i < 64; i += 8) {
        const __m128i a = _mm_cvtps_epi32(_mm_mul_ps(_mm_loadu_ps(block + i), _mm_loadu_ps(divisors + i)));
        const __m128i b =
            _mm_cvtps_epi32(_mm_mul_ps(_mm_loadu_ps(block + i + 4), _mm_loadu_ps(divisors + i + 4)));
        const __m128i packed = _mm_min_epi16(_mm_max_epi16(_mm_packs_epi32(a, b), low), high);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), packed);
    }
}

// Transforms, quantises and codes one 8x8 block of level-shifted samples.
void EncodeBlock(float block[64], Component& c, BitWriter& out) {
    for (int row = 0; row < 8; ++row) Dct8(block + row * 8, 1);
    for (int col = 0; col < 8; ++col) Dct8(block + col, 8);
    alignas(16) int16_t q[64];
    Quantize(block, c.divisors.data(), q);

    const int diff = q[0] - c.lastDc;
    c.lastDc = q[0];
    const int dcBits = BitLength(diff);
    out.Put(c.dc->code[dcBits], c.dc->length[dcBits]);
    if (dcBits) out.Put(static_cast<uint32_t>(diff < 0 ? diff - 1 : diff), dcBits);

    // Most coefficients are zero: find the others by a mask in zigzag order.
    uint64_t nonzero = 0;
    for (int k = 1; k < 64; ++k) nonzero |= static_cast<uint64_t>(q[kZigzag[k]] != 0) << k;
    int previous = 0;
    while (nonzero) {
        const int k = std::countr_zero(nonzero);
        nonzero &= nonzero - 1;
        int run = k - previous - 1;
        for (; run > 15; run -= 16) out.Put(c.ac->code[0xF0], c.ac->length[0xF0]);
        const int v = q[kZigzag[k]];
        const int bits = BitLength(v);
        const int symbol = (run << 4) | bits;
        out.Put(c.ac->code[symbol], c.ac->length[symbol]);
        out.Put(static_cast<uint32_t>(v < 0 ? v - 1 : v), bits);
        previous = k;
    }
    if (previous < 63) out.Put(c.ac->code[0x00], c.ac->length[0x00]);  // end of block
}

void PutMarker(std::vector<uint8_t>& out, uint8_t marker, size_t length) {
    out.insert(out.end(), {0xFF, marker, static_cast<uint8_t>(length >> 8),
                           static_cast<uint8_t>(length)});
}

void PutHuffmanTable(std::vector<uint8_t>& out, uint8_t classAndId, const HuffmanTable& table) {
    PutMarker(out, 0xC4, 2 + 1 + 16 + table.symbols.size());
    out.push_back(classAndId);
    out.insert(out.end(), table.counts, table.counts + 16);
    out.insert(out.end(), table.symbols.begin(), table.symbols.end());
}

std::vector<uint8_t> Headers(const JpegParams& p, const std::array<uint8_t, 64>& luma,
                             const std::array<uint8_t, 64>& chroma, bool subsampled) {
    std::vector<uint8_t> out = {0xFF, 0xD8};
    // JFIF 1.01, densities in dots per inch (or a 1:1 aspect ratio).
    PutMarker(out, 0xE0, 16);
    const bool dpi = p.dpiX && p.dpiY;
    const uint16_t dx = dpi ? p.dpiX : 1, dy = dpi ? p.dpiY : 1;
    out.insert(out.end(), {'J', 'F', 'I', 'F', 0, 1, 1, static_cast<uint8_t>(dpi ? 1 : 0),
                           static_cast<uint8_t>(dx >> 8), static_cast<uint8_t>(dx),
                           static_cast<uint8_t>(dy >> 8), static_cast<uint8_t>(dy), 0, 0});
    const int tables = p.gray ? 1 : 2;
    PutMarker(out, 0xDB, 2 + 65 * tables);
    for (int t = 0; t < tables; ++t) {
        out.push_back(static_cast<uint8_t>(t));
        for (int k = 0; k < 64; ++k) out.push_back((t ? chroma : luma)[kZigzag[k]]);
    }
    const int components = p.gray ? 1 : 3;
    PutMarker(out, 0xC0, 8 + 3 * components);
    out.insert(out.end(), {8, static_cast<uint8_t>(p.height >> 8), static_cast<uint8_t>(p.height),
                           static_cast<uint8_t>(p.width >> 8), static_cast<uint8_t>(p.width),
                           static_cast<uint8_t>(components)});
    for (int c = 0; c < components; ++c)
        out.insert(out.end(), {static_cast<uint8_t>(c + 1),
                               static_cast<uint8_t>(c == 0 && subsampled ? 0x22 : 0x11),
                               static_cast<uint8_t>(c == 0 ? 0 : 1)});
    PutHuffmanTable(out, 0x00, kDcLuma);
    PutHuffmanTable(out, 0x10, kAcLuma);
    if (!p.gray) {
        PutHuffmanTable(out, 0x01, kDcChroma);
        PutHuffmanTable(out, 0x11, kAcChroma);
    }
    PutMarker(out, 0xDA, 6 + 2 * components);
    out.push_back(static_cast<uint8_t>(components));
    for (int c = 0; c < components; ++c)
        out.insert(out.end(), {static_cast<uint8_t>(c + 1), static_cast<uint8_t>(c == 0 ? 0x00 : 0x11)});
    out.insert(out.end(), {0, 63, 0});
    return out;
}

}  // namespace

bool EncodeJpeg(const JpegParams& p, const JpegRowReader& readRow, const JpegByteWriter& write) {
    if (p.width <= 0 || p.height <= 0 || p.width > kMaxJpegDimension ||
        p.height > kMaxJpegDimension)
        return false;
    const bool subsampled = !p.gray && p.quality < 90;
    const std::array<uint8_t, 64> lumaQuant = ScaleQuant(kLumaQuant, p.quality);
    const std::array<uint8_t, 64> chromaQuant = ScaleQuant(kChromaQuant, p.quality);
    static const HuffmanCodes dcLuma = BuildCodes(kDcLuma), acLuma = BuildCodes(kAcLuma);
    static const HuffmanCodes dcChroma = BuildCodes(kDcChroma), acChroma = BuildCodes(kAcChroma);
    Component y{Reciprocals(lumaQuant), &dcLuma, &acLuma};
    Component cb{Reciprocals(chromaQuant), &dcChroma, &acChroma};
    Component cr = cb;

    BitWriter out(write);
    const std::vector<uint8_t> headers = Headers(p, lumaQuant, chromaQuant, subsampled);
    out.PutBytes(headers.data(), headers.size());

    // One row of MCUs at a time: planes of level-shifted samples, the picture
    // widened to whole MCUs by repeating its last column and row.
    const int mcu = subsampled ? 16 : 8;
    const size_t planeWidth = (static_cast<size_t>(p.width) + mcu - 1) / mcu * mcu;
    const int channels = p.gray ? 1 : 3;
    std::vector<uint8_t> row(static_cast<size_t>(p.width) * channels);
    std::vector<float> planes[3];
    for (int c = 0; c < channels; ++c) planes[c].resize(planeWidth * mcu);

    for (int32_t top = 0; top < p.height; top += mcu) {
        for (int r = 0; r < mcu; ++r) {
            readRow(std::min(top + r, p.height - 1), row.data());
            for (size_t x = 0; x < planeWidth; ++x) {
                const size_t sx = std::min<size_t>(x, static_cast<size_t>(p.width) - 1);
                const size_t at = r * planeWidth + x;
                if (p.gray) {
                    planes[0][at] = row[sx] - 128.0f;
                    continue;
                }
                const float b = row[sx * 3], g = row[sx * 3 + 1], rd = row[sx * 3 + 2];
                planes[0][at] = 0.299f * rd + 0.587f * g + 0.114f * b - 128.0f;
                planes[1][at] = -0.168736f * rd - 0.331264f * g + 0.5f * b;
                planes[2][at] = 0.5f * rd - 0.418688f * g - 0.081312f * b;
            }
        }
        float block[64];
        for (size_t left = 0; left < planeWidth; left += mcu) {
            // Luma: one block, or four in reading order when chroma is halved.
            for (int by = 0; by < mcu; by += 8)
                for (int bx = 0; bx < mcu; bx += 8) {
                    for (int i = 0; i < 64; ++i)
                        block[i] = planes[0][(by + i / 8) * planeWidth + left + bx + i % 8];
                    EncodeBlock(block, y, out);
                }
            for (int c = 1; c < channels; ++c) {
                for (int i = 0; i < 64; ++i) {
                    const size_t sy = i / 8, sx = i % 8;
                    if (!subsampled) {
                        block[i] = planes[c][sy * planeWidth + left + sx];
                        continue;
                    }
                    const float* p0 = &planes[c][(sy * 2) * planeWidth + left + sx * 2];
                    const float* p1 = p0 + planeWidth;
                    block[i] = (p0[0] + p0[1] + p1[0] + p1[1]) * 0.25f;
                }
                EncodeBlock(block, c == 1 ? cb : cr, out);
            }
        }
    }
    out.AlignToByte();
    const uint8_t end[2] = {0xFF, 0xD9};
    out.PutBytes(end, 2);
    out.Flush();
    return out.ok();
}

}  // namespace pixlode
