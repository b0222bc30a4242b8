#include "jpeg_encoder.h"

#include "jpeg_huffman.h"
#include "jpeg_transform.h"

#include <algorithm>
#include <array>
#include <bit>
#include <memory>
#include <cstring>
#include <new>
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

// Where each coefficient in zigzag order sits in a transposed block, as
// the DCT leaves it.
constexpr std::array<uint8_t, 64> TransposedZigzag() {
    std::array<uint8_t, 64> out{};
    for (int k = 0; k < 64; ++k) out[k] = static_cast<uint8_t>(kZigzag[k] % 8 * 8 + kZigzag[k] / 8);
    return out;
}
constexpr std::array<uint8_t, 64> kTransposedZigzag = TransposedZigzag();

// The IJG scaling: 50 gives the standard's tables, 100 all ones.
std::array<uint8_t, 64> ScaleQuant(const uint8_t* base, int quality) {
    quality = std::clamp(quality, 1, 100);
    const int scale = quality < 50 ? 5000 / quality : 200 - quality * 2;
    std::array<uint8_t, 64> out;
    for (int i = 0; i < 64; ++i)
        out[i] = static_cast<uint8_t>(std::clamp((base[i] * scale + 50) / 100, 1, 255));
    return out;
}

enum HuffmanTableIndex { kDcLuma, kAcLuma, kDcChroma, kAcChroma, kTables };

// A coded symbol waiting for its Huffman code: the table (bits 24-25), the
// symbol (16-23) and the value bits that follow the code (0-15), as many as
// the symbol's low four bits say.
using Token = uint32_t;

inline Token MakeToken(int table, int symbol, uint32_t bits) {
    return (static_cast<uint32_t>(table) << 24) | (static_cast<uint32_t>(symbol) << 16) | bits;
}

// The size category of a value and its bits as the standard codes them
// (negative values as value - 1 in that many bits).
inline int BitLength(int value) {
    return std::bit_width(static_cast<unsigned>(value < 0 ? -value : value));
}
inline uint32_t ValueBits(int value, int size) {
    return static_cast<uint32_t>(value < 0 ? value - 1 : value) & ((1u << size) - 1);
}

// Tokens in a row: room is made once per row of MCUs, so that adding one
// checks nothing (and unlike a vector's, the room is not zeroed).
class TokenRun {
public:
    // Room for count more tokens.
    void Reserve(size_t count) {
        if (capacity_ - size_ >= count) return;
        const size_t capacity = std::max(2 * capacity_, size_ + count);
        std::unique_ptr<Token[]> grown(new Token[capacity]);
        if (size_) std::memcpy(grown.get(), data_.get(), size_ * sizeof(Token));
        data_ = std::move(grown);
        capacity_ = capacity;
    }
    void Push(Token token) { data_[size_++] = token; }
    // A run of these tokens with no room to spare.
    TokenRun Copy() const {
        TokenRun copy;
        copy.Reserve(size_);
        if (size_) std::memcpy(copy.data_.get(), data_.get(), size_ * sizeof(Token));
        copy.size_ = size_;
        return copy;
    }
    void Clear() { size_ = 0; }
    const Token* begin() const { return data_.get(); }
    const Token* end() const { return data_.get() + size_; }
    size_t size() const { return size_; }

private:
    std::unique_ptr<Token[]> data_;
    size_t size_ = 0, capacity_ = 0;
};

// Bit k set for each non-zero value of 32 coefficients.
inline uint32_t NonZeroMask(const int16_t* zz) {
    const __m128i zero = _mm_setzero_si128();
    const auto load = [&](int i) { return _mm_load_si128(reinterpret_cast<const __m128i*>(zz + i)); };
    const int low = _mm_movemask_epi8(
        _mm_packs_epi16(_mm_cmpeq_epi16(load(0), zero), _mm_cmpeq_epi16(load(8), zero)));
    const int high = _mm_movemask_epi8(
        _mm_packs_epi16(_mm_cmpeq_epi16(load(16), zero), _mm_cmpeq_epi16(load(24), zero)));
    return ~(static_cast<uint32_t>(low) | (static_cast<uint32_t>(high) << 16));
}

// Up to this many tokens (64 MiB, some 50 megapixels of a photograph at
// quality 90) are kept for tables made to measure; a picture that needs
// more is coded with the standard tables instead.
constexpr size_t kMaxKeptTokens = size_t{16} << 20;

// One picture's encoding: its planes of samples for one row of MCUs, the
// tokens of the blocks coded so far, the DC predictions.
class Encoding {
public:
    Encoding(const JpegParams& p, const JpegRowReader& readRow, bool subsampled)
        : p_(p), readRow_(readRow), dsp_(JpegEncodeDspFor(ActiveSimd())), subsampled_(subsampled),
          mcu_(subsampled ? 16 : 8),
          planeWidth_((static_cast<size_t>(p.width) + mcu_ - 1) / mcu_ * mcu_),
          luma_(MakeDivisors(ScaleQuant(kLumaQuant, p.quality))),
          chroma_(MakeDivisors(ScaleQuant(kChromaQuant, p.quality))) {
        // Converted in groups of 8 pixels, read 4 bytes at a time.
        row_.resize(planeWidth_ * 3 + 8);
        const int planes = p.gray ? 1 : 3;
        for (int c = 0; c < planes; ++c) plane_[c].resize(planeWidth_ * mcu_);
        if (subsampled_)
            for (int c = 1; c < 3; ++c) half_[c].resize(planeWidth_ / 2 * 8);
        // The row of MCUs' blocks: mcu_ / 8 rows of luma blocks, then one of
        // each chroma component's.
        const size_t lumaBlocks = planeWidth_ / 8;
        const size_t chromaBlocks = p.gray ? 0 : (subsampled_ ? lumaBlocks / 2 : lumaBlocks);
        dct_.resize((lumaBlocks * (mcu_ / 8) + 2 * chromaBlocks) * 64);
    }

    void Restart() {
        tokens_.Clear();
        std::fill(std::begin(lastDc_), std::end(lastDc_), 0);
        std::memset(frequencies_, 0, sizeof(frequencies_));
    }
    size_t McuRowCount() const { return (static_cast<size_t>(p_.height) + mcu_ - 1) / mcu_; }
    // The tokens of the MCU rows since the caller last took or cleared them.
    TokenRun& tokens() { return tokens_; }
    // How often each table's symbols were used since the start.
    const uint32_t (&frequencies() const)[kTables][256] { return frequencies_; }

    // Appends the tokens of the row of MCUs at index mcuRow.
    void TokenizeMcuRow(size_t mcuRow) {
        const int32_t top = static_cast<int32_t>(mcuRow * mcu_);
        for (int r = 0; r < mcu_; ++r) ReadRow(std::min(top + r, p_.height - 1), r);
        const size_t halfWidth = planeWidth_ / 2;
        if (subsampled_)
            for (int c = 1; c < 3; ++c)
                for (int r = 0; r < 8; ++r)
                    Downsample2x2(&plane_[c][2 * r * planeWidth_], &plane_[c][(2 * r + 1) * planeWidth_],
                                  halfWidth, &half_[c][r * halfWidth]);
        // A block takes at most 64 tokens and 3 runs of 16 zeros.
        const size_t blocks = planeWidth_ / mcu_ * (subsampled_ ? 6 : p_.gray ? 1 : 3);
        tokens_.Reserve(blocks * 68);
        // Every block of the row transformed first, whole rows of blocks at
        // a time (two blocks to a step with AVX2), then coded in MCU order.
        const size_t lumaBlocks = planeWidth_ / 8;
        const size_t chromaBlocks = subsampled_ ? lumaBlocks / 2 : lumaBlocks;
        int16_t* const luma = dct_.data();
        int16_t* const chroma[3] = {nullptr, luma + lumaBlocks * (mcu_ / 8) * 64,
                                    luma + (lumaBlocks * (mcu_ / 8) + chromaBlocks) * 64};
        for (int by = 0; by < mcu_ / 8; ++by)
            dsp_.quantizedDcts(&plane_[0][by * 8 * planeWidth_], planeWidth_, lumaBlocks, luma_,
                               luma + by * lumaBlocks * 64);
        if (!p_.gray)
            for (int c = 1; c < 3; ++c) {
                if (subsampled_)
                    dsp_.quantizedDcts(half_[c].data(), halfWidth, chromaBlocks, chroma_, chroma[c]);
                else
                    dsp_.quantizedDcts(plane_[c].data(), planeWidth_, chromaBlocks, chroma_, chroma[c]);
            }
        for (size_t mcu = 0, left = 0; left < planeWidth_; ++mcu, left += mcu_) {
            for (int by = 0; by < mcu_ / 8; ++by)
                for (int bx = 0; bx < mcu_ / 8; ++bx)
                    Tokenize(luma + (by * lumaBlocks + left / 8 + bx) * 64, 0);
            if (p_.gray) continue;
            for (int c = 1; c < 3; ++c) Tokenize(chroma[c] + mcu * 64, c);
        }
    }

private:
    // Row y of the picture into row r of the planes, widened to whole MCUs
    // by repeating its last column.
    void ReadRow(int32_t y, int r) {
        readRow_(y, row_.data());
        const size_t width = static_cast<size_t>(p_.width), at = r * planeWidth_;
        const size_t groups = (width + 7) / 8 * 8;
        if (p_.gray) {
            GrayToSamples(row_.data(), groups, &plane_[0][at]);
        } else {
            dsp_.bgrToYcc(row_.data(), groups, &plane_[0][at], &plane_[1][at], &plane_[2][at]);
        }
        for (int c = 0; c < (p_.gray ? 1 : 3); ++c)
            std::fill(plane_[c].begin() + at + width, plane_[c].begin() + at + planeWidth_,
                      plane_[c][at + width - 1]);
    }

    void Tokenize(const int16_t* transposed, int component) {
        alignas(16) int16_t zz[64];
        for (int k = 0; k < 64; ++k) zz[k] = transposed[kTransposedZigzag[k]];
        const int dcTable = component ? kDcChroma : kDcLuma, acTable = dcTable + 1;

        const int diff = zz[0] - lastDc_[component];
        lastDc_[component] = zz[0];
        const int dcSize = BitLength(diff);
        Emit(dcTable, dcSize, ValueBits(diff, dcSize));

        int previous = 0;
        for (int half = 0; half < 2; ++half) {
            uint32_t nonzero = NonZeroMask(zz + 32 * half);
            if (half == 0) nonzero &= ~1u;  // the DC
            while (nonzero) {
                const int k = 32 * half + std::countr_zero(nonzero);
                nonzero &= nonzero - 1;
                int run = k - previous - 1;
                for (; run > 15; run -= 16) Emit(acTable, 0xF0, 0);
                const int size = BitLength(zz[k]);
                Emit(acTable, (run << 4) | size, ValueBits(zz[k], size));
                previous = k;
            }
        }
        if (previous < 63) Emit(acTable, 0x00, 0);  // end of block
    }

    __attribute__((always_inline)) void Emit(int table, int symbol, uint32_t bits) {
        tokens_.Push(MakeToken(table, symbol, bits));
        ++frequencies_[table][symbol];
    }

    const JpegParams& p_;
    const JpegRowReader& readRow_;
    const JpegEncodeDsp& dsp_;
    const bool subsampled_;
    const int mcu_;
    const size_t planeWidth_;
    const QuantDivisors luma_, chroma_;
    std::vector<uint8_t> row_;
    std::vector<int16_t> plane_[3];  // mcu_ rows of planeWidth_ samples
    std::vector<int16_t> half_[3];   // halved chroma: 8 rows of planeWidth_ / 2
    std::vector<int16_t> dct_;       // the row of MCUs' transformed blocks
    TokenRun tokens_;
    uint32_t frequencies_[kTables][256] = {};
    int lastDc_[3] = {};
};

void CodeTokens(const TokenRun& tokens, const HuffmanCodes (&codes)[kTables],
                JpegBitWriter& out) {
    constexpr size_t kBatch = 4096;
    for (size_t start = 0; start < tokens.size(); start += kBatch) {
        const size_t end = std::min(tokens.size(), start + kBatch);
        out.Reserve(8 * (end - start) + 16);
        for (size_t i = start; i < end; ++i) {
            const Token t = tokens.begin()[i];
            const HuffmanCodes& table = codes[t >> 24];
            const unsigned symbol = (t >> 16) & 0xFF, size = symbol & 15;
            out.Put((static_cast<uint32_t>(table.code[symbol]) << size) | (t & 0xFFFF),
                    table.length[symbol] + static_cast<int>(size));
        }
        out.FlushIfFull();
    }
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
                             const std::array<uint8_t, 64>& chroma, bool subsampled,
                             const HuffmanTable* const (&huffman)[kTables]) {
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
    PutHuffmanTable(out, 0x00, *huffman[kDcLuma]);
    PutHuffmanTable(out, 0x10, *huffman[kAcLuma]);
    if (!p.gray) {
        PutHuffmanTable(out, 0x01, *huffman[kDcChroma]);
        PutHuffmanTable(out, 0x11, *huffman[kAcChroma]);
    }
    PutMarker(out, 0xDA, 6 + 2 * components);
    out.push_back(static_cast<uint8_t>(components));
    for (int c = 0; c < components; ++c)
        out.insert(out.end(), {static_cast<uint8_t>(c + 1), static_cast<uint8_t>(c == 0 ? 0x00 : 0x11)});
    out.insert(out.end(), {0, 63, 0});
    return out;
}

// The picture's tokens, all of them, for tables made to measure: one run
// of them per row of MCUs, so that nothing is copied again as they pile up
// and no single block of memory has to hold them all. False when they
// would take too much memory.
bool TokenizeAll(Encoding& encoding, std::vector<TokenRun>& rows) {
    try {
        size_t total = 0;
        for (size_t row = 0; row < encoding.McuRowCount(); ++row) {
            encoding.TokenizeMcuRow(row);
            total += encoding.tokens().size();
            if (total > kMaxKeptTokens) return false;
            rows.push_back(encoding.tokens().Copy());
            encoding.tokens().Clear();
        }
        return true;
    } catch (const std::bad_alloc&) {
        rows.clear();
        return false;
    }
}

}  // namespace

bool EncodeJpeg(const JpegParams& p, const JpegRowReader& readRow, const JpegByteWriter& write) {
    if (p.width <= 0 || p.height <= 0 || p.width > kMaxJpegDimension ||
        p.height > kMaxJpegDimension)
        return false;
    const int quality = std::clamp(p.quality, 1, 100);
    const bool subsampled = !p.gray && quality < 90;
    const std::array<uint8_t, 64> lumaQuant = ScaleQuant(kLumaQuant, quality);
    const std::array<uint8_t, 64> chromaQuant = ScaleQuant(kChromaQuant, quality);
    Encoding encoding(p, readRow, subsampled);
    JpegBitWriter out(write);

    std::vector<TokenRun> kept;
    if (p.optimizeHuffman && TokenizeAll(encoding, kept)) {
        HuffmanTable made[kTables];
        const HuffmanTable* tables[kTables];
        HuffmanCodes codes[kTables];
        for (int i = 0; i < kTables; ++i) {
            made[i] = OptimalTable(encoding.frequencies()[i]);
            tables[i] = &made[i];
            codes[i] = BuildCodes(made[i]);
        }
        const std::vector<uint8_t> headers = Headers(p, lumaQuant, chromaQuant, subsampled, tables);
        out.PutBytes(headers.data(), headers.size());
        for (const TokenRun& row : kept) CodeTokens(row, codes, out);
    } else {
        kept.clear();
        encoding.Restart();
        static const HuffmanTable* const kStandard[kTables] = {
            &kStandardDcLuma, &kStandardAcLuma, &kStandardDcChroma, &kStandardAcChroma};
        static const HuffmanCodes kStandardCodes[kTables] = {
            BuildCodes(kStandardDcLuma), BuildCodes(kStandardAcLuma), BuildCodes(kStandardDcChroma),
            BuildCodes(kStandardAcChroma)};
        const std::vector<uint8_t> headers = Headers(p, lumaQuant, chromaQuant, subsampled, kStandard);
        out.PutBytes(headers.data(), headers.size());
        for (size_t row = 0; row < encoding.McuRowCount() && out.ok(); ++row) {
            encoding.TokenizeMcuRow(row);
            CodeTokens(encoding.tokens(), kStandardCodes, out);
            encoding.tokens().Clear();
        }
    }
    out.AlignToByte();
    const uint8_t end[2] = {0xFF, 0xD9};
    out.PutBytes(end, 2);
    out.Flush();
    return out.ok();
}

}  // namespace pixlode
