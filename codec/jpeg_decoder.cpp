#include "jpeg_decoder.h"

#include "byte_order.h"
#include "dib_layout.h"
#include "format_signature.h"
#include "jpeg_decode_dsp.h"
#include "jpeg_idct_matrix.h"
#include "picture_blocks.h"
#include "resolution.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace pixlode {
namespace {

// Natural (row-major) position of each coefficient in zigzag order, and
// 16 more that all point at the last one: a corrupt run that steps past the
// block lands there, as it does in the platform's decoder.
constexpr uint8_t kNatural[64 + 16] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33,
    40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36,
    29, 22, 15, 23, 30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54,
    47, 55, 62, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63};

constexpr int kFastBits = 10;

// More coefficient memory than this (for progressive files, which keep the
// whole picture's) is left to the platform decoder.
constexpr uint64_t kMaxCoefficientBytes = 512ull << 20;

// A Huffman table ready for decoding: codes of up to kFastBits bits are
// looked up at once; for AC tables, a short code together with its value
// bits gives the whole coefficient.
struct Huffman {
    bool defined = false;
    uint16_t fast[1 << kFastBits];   // (length << 8) | symbol; 0: a longer code
    int16_t fastAc[1 << kFastBits];  // (value << 8) | (run << 4) | bits; 0: not this way
    int32_t maxCode[18];             // largest code of each length, -1 for none
    int32_t offset[17];              // symbol index minus code, per length
    uint8_t symbols[256];
};

inline int Extend(uint32_t bits, int size) {
    return bits < (1u << (size - 1)) ? static_cast<int>(bits) - (1 << size) + 1
                                     : static_cast<int>(bits);
}

bool BuildHuffman(const uint8_t counts[16], const uint8_t* symbols, int total, Huffman& h) {
    std::memcpy(h.symbols, symbols, static_cast<size_t>(total));
    std::memset(h.fast, 0, sizeof(h.fast));
    std::memset(h.fastAc, 0, sizeof(h.fastAc));
    int32_t code = 0;
    int k = 0;
    for (int length = 1; length <= 16; ++length) {
        const int n = counts[length - 1];
        h.offset[length] = k - code;
        for (int i = 0; i < n; ++i, ++k, ++code) {
            if (length <= kFastBits) {
                const int spread = kFastBits - length;
                for (int r = 0; r < (1 << spread); ++r)
                    h.fast[(code << spread) | r] = static_cast<uint16_t>((length << 8) | symbols[k]);
            }
        }
        // More codes than the length has (the platform's decoder refuses
        // even a full set, whose last code would be all ones).
        if (code >= (1 << length)) return false;
        h.maxCode[length] = n ? code - 1 : -1;
        code <<= 1;
    }
    h.maxCode[17] = 0x7FFFFFFF;
    for (int i = 0; i < (1 << kFastBits); ++i) {
        const int entry = h.fast[i];
        if (!entry) continue;
        const int length = entry >> 8, symbol = entry & 0xFF;
        const int run = symbol >> 4, size = symbol & 15;
        if (size == 0 || length + size > kFastBits) continue;
        const uint32_t bits = (static_cast<uint32_t>(i) >> (kFastBits - length - size)) & ((1u << size) - 1);
        const int value = Extend(bits, size);
        if (value < -128 || value > 127) continue;
        h.fastAc[i] = static_cast<int16_t>(value * 256 + (run << 4) + length + size);
    }
    h.defined = true;
    return true;
}

// The entropy-coded bytes of one restart interval, freed of the 0x00 after
// each 0xFF, read most significant bit first; readable up to limit.
class BitReader {
public:
    void Start(const uint8_t* begin, size_t size, const uint8_t* limit) {
        start_ = p_ = begin;
        size_ = size;
        limit_ = limit;
        buffer_ = 0;
        count_ = 0;
    }
    // At least 32 bits ready.
    inline void Refill() {
        if (count_ < 32) {
            buffer_ |= static_cast<uint64_t>(Be32(p_)) << (32 - count_);
            p_ += 4;
            count_ += 32;
        }
    }
    inline uint32_t Peek(int n) const { return static_cast<uint32_t>(buffer_ >> (64 - n)); }
    inline void Skip(int n) {
        buffer_ <<= n;
        count_ -= n;
    }
    inline uint32_t Get(int n) {
        const uint32_t v = Peek(n);
        Skip(n);
        return v;
    }
    inline uint32_t Bit() {
        Refill();
        return Get(1);
    }
    // Whether the bits taken so far lie within the interval's bytes.
    bool WithinData() const {
        return static_cast<uint64_t>(p_ - start_) * 8 - static_cast<uint64_t>(count_) <=
               static_cast<uint64_t>(size_) * 8;
    }
    // Too near the end of what may be read for one more MCU.
    bool NearLimit() const { return limit_ - p_ < static_cast<ptrdiff_t>(kMcuBytes); }

    // The most an MCU can take: 10 blocks of 64 codes of 16 bits with 15
    // value bits each (or, refining, the bits of its corrections).
    static constexpr size_t kMcuBytes = 10 * 64 * 31 / 8 + 64;

    // A symbol of table h; -1 for a code the table does not have.
    inline int Decode(const Huffman& h) {
        const int entry = h.fast[Peek(kFastBits)];
        if (entry) {
            Skip(entry >> 8);
            return entry & 0xFF;
        }
        const uint32_t code = Peek(16);
        int length = kFastBits + 1;
        while (static_cast<int32_t>(code >> (16 - length)) > h.maxCode[length]) ++length;
        if (length > 16) return -1;
        Skip(length);
        return h.symbols[static_cast<int32_t>(code >> (16 - length)) + h.offset[length]];
    }

private:
    const uint8_t* start_ = nullptr;
    const uint8_t* p_ = nullptr;
    const uint8_t* limit_ = nullptr;
    size_t size_ = 0;
    uint64_t buffer_ = 0;
    int count_ = 0;
};

// Zeros after a scan's bytes: room for the bit reader to run past the end
// of the last interval by one MCU, which NearLimit then sees.
constexpr size_t kPadding = 2 * BitReader::kMcuBytes;

struct Component {
    int id = 0;
    int h = 1, v = 1;  // sampling factors
    int tq = 0;
    bool latched = false;
    alignas(16) int16_t quant[64];  // natural order
    int blocksPerLine = 0;  // in the MCU grid
    int blockRows = 0;
    int scanBlocksW = 0;    // blocks the component has alone (non-interleaved scans)
    int scanBlocksH = 0;
    int wide = 0, tall = 0;      // chroma enlarged twice in the transform
    int expandH = 1, expandV = 1;  // then repeated this often
    int16_t* coefficients = nullptr;
    int rowOrigin = 0;  // first block row held (streaming)
    int predictor = 0;
    int coefficientBits[64];  // the last successive-approximation bit, -1 before any
    bool scanned = false;
    // The transformed samples of one MCU row, and a row widened by repetition.
    std::vector<uint8_t> plane;
    size_t planeStride = 0;
    std::vector<uint8_t> expanded;

    int16_t* Block(int bx, int by) const {
        return coefficients + (static_cast<size_t>(by - rowOrigin) * blocksPerLine + bx) * 64;
    }
};

struct ScanComponent {
    Component* c;
    const Huffman* dc;
    const Huffman* ac;
};

// Thrown (and caught below) when the file is left to the platform decoder.
struct Declined {};

[[noreturn]] void Decline() { throw Declined{}; }

class Decoder {
public:
    Decoder(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    // Reads the markers up to the first scan; declines what it cannot do.
    void ReadHeader();
    // The whole picture into rows (bottom-up, stride apart).
    void Decode(uint8_t* rows, size_t stride);

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    bool gray() const { return components_ == 1; }
    double dpiX() const { return dpiX_; }
    double dpiY() const { return dpiY_; }

private:
    uint8_t Byte() {
        if (pos_ >= size_) Decline();
        return data_[pos_++];
    }
    uint16_t Word() {
        const uint16_t high = Byte();
        return static_cast<uint16_t>((high << 8) | Byte());
    }
    // The next marker's code, after its 0xFF and any fill bytes.
    uint8_t NextMarker() {
        if (Byte() != 0xFF) Decline();
        uint8_t code;
        while ((code = Byte()) == 0xFF) {
        }
        return code;
    }
    // The segment's bytes after its length: [pos_, end).
    size_t SegmentEnd() {
        const uint16_t length = Word();
        if (length < 2 || static_cast<size_t>(length - 2) > size_ - pos_) Decline();
        return pos_ + length - 2;
    }
    void ReadApplication(uint8_t marker, size_t end);
    void ReadQuant(size_t end);
    void ReadHuffman(size_t end);
    void ReadFrame(uint8_t marker, size_t end);
    void ReadRestartInterval(size_t end);
    void DecideColour();
    void Layout();

    void ReadScan(size_t end);
    void ReadScanData();
    void StartInterval();
    void FinishInterval(bool last);
    template <int kMode>
    void DecodeMcus();
    template <int kMode>
    void DecodeBlock(const ScanComponent& s, int16_t* block);

    void OutputMcuRow(int mcuRow);
    void AllocatePlanes();

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;

    // Frame.
    bool frame_ = false;
    bool progressive_ = false;
    int32_t width_ = 0, height_ = 0;
    int components_ = 0;
    Component component_[3];
    int hMax_ = 1, vMax_ = 1;
    int mcusX_ = 0, mcusY_ = 0;

    // Tables and settings.
    bool quantDefined_[4] = {};
    int16_t quant_[4][64] = {};
    std::unique_ptr<Huffman[]> huffman_{new Huffman[8]};  // DC 0-3, AC 4-7
    int restartInterval_ = 0;
    bool jfif_ = false, adobe_ = false;
    int adobeTransform_ = 0;
    double dpiX_ = 96, dpiY_ = 96;

    // The scan being decoded.
    ScanComponent scan_[4];
    int scanCount_ = 0;
    int ss_ = 0, se_ = 63, ah_ = 0, al_ = 0;
    int eobRun_ = 0;
    int scans_ = 0;
    bool streaming_ = false;
    // The scan's entropy-coded bytes, destuffed; where each interval starts
    // and the marker that ends it.
    std::vector<uint8_t> scanData_;
    std::vector<size_t> intervalStart_;
    std::vector<uint8_t> intervalEnd_;
    size_t interval_ = 0;
    BitReader bits_;
    uint8_t endMarker_ = 0;  // the marker that ended the scan's data

    // Whole-picture coefficients (progressive or several scans), or one
    // MCU row's (streaming).
    std::vector<int16_t> coefficientStore_[3];

    // Output.
    uint8_t* rows_ = nullptr;
    size_t stride_ = 0;
    const JpegDecodeDsp* dsp_ = nullptr;
};

void Decoder::ReadApplication(uint8_t marker, size_t end) {
    const uint8_t* p = data_ + pos_;
    const size_t n = end - pos_;
    if (marker == 0xE0 && n >= 14 && std::memcmp(p, "JFIF\0", 5) == 0) {
        jfif_ = true;
        const int unit = p[7];
        const double x = Be16(p + 8), y = Be16(p + 10);
        if (unit == 1) {
            dpiX_ = x;
            dpiY_ = y;
        } else if (unit == 2) {
            dpiX_ = x * 2.54;
            dpiY_ = y * 2.54;
        } else {
            dpiX_ = dpiY_ = 96;
        }
    } else if (marker == 0xEE && n >= 12 && std::memcmp(p, "Adobe", 5) == 0) {
        adobe_ = true;
        adobeTransform_ = p[11];
    }
    pos_ = end;
}

void Decoder::ReadQuant(size_t end) {
    while (pos_ < end) {
        const uint8_t pqTq = Byte();
        const int precision = pqTq >> 4, id = pqTq & 15;
        if (precision > 1 || id > 3) Decline();
        for (int k = 0; k < 64; ++k) {
            const int q = precision ? Word() : Byte();
            // Wider factors could overflow the 16-bit products.
            if (q == 0 || q > 255) Decline();
            quant_[id][kNatural[k]] = static_cast<int16_t>(q);
        }
        quantDefined_[id] = true;
    }
    if (pos_ != end) Decline();
}

void Decoder::ReadHuffman(size_t end) {
    while (pos_ < end) {
        const uint8_t tcTh = Byte();
        const int tableClass = tcTh >> 4, id = tcTh & 15;
        if (tableClass > 1 || id > 3) Decline();
        uint8_t counts[16];
        int total = 0;
        for (uint8_t& c : counts) total += (c = Byte());
        if (total > 256 || total > static_cast<int>(end - pos_)) Decline();
        const uint8_t* symbols = data_ + pos_;
        pos_ += static_cast<size_t>(total);
        if (!BuildHuffman(counts, symbols, total, huffman_[tableClass * 4 + id])) Decline();
    }
    if (pos_ != end) Decline();
}

void Decoder::ReadFrame(uint8_t marker, size_t end) {
    if (frame_) Decline();
    frame_ = true;
    progressive_ = marker == 0xC2;
    if (Byte() != 8) Decline();  // 12-bit samples
    height_ = Word();
    width_ = Word();
    components_ = Byte();
    if (height_ == 0 || width_ == 0) Decline();  // the height in a later marker
    if (components_ != 1 && components_ != 3) Decline();
    if (end - pos_ != static_cast<size_t>(3 * components_)) Decline();
    for (int i = 0; i < components_; ++i) {
        Component& c = component_[i];
        c.id = Byte();
        const uint8_t hv = Byte();
        c.h = hv >> 4;
        c.v = hv & 15;
        c.tq = Byte();
        if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4 || c.tq > 3) Decline();
        for (int j = 0; j < i; ++j)
            if (component_[j].id == c.id) Decline();
    }
}

void Decoder::ReadRestartInterval(size_t end) {
    if (end - pos_ != 2) Decline();
    restartInterval_ = Word();
}

// As the platform's decoder tells colour spaces apart; anything but YCbCr
// (and grey) is left to it.
void Decoder::DecideColour() {
    if (components_ == 1) return;
    if (adobe_ && adobeTransform_ != 1) Decline();
    const int a = component_[0].id, b = component_[1].id, c = component_[2].id;
    if (a == 1 && b == 2 && c == 3) return;
    if ((a == 'R' && b == 'G' && c == 'B') || (a == 'r' && b == 'g' && c == 'b') ||
        (a == 1 && b == 0x22 && c == 0x23))
        Decline();
}

void Decoder::Layout() {
    if (components_ == 1) component_[0].h = component_[0].v = 1;  // one block is the MCU
    hMax_ = vMax_ = 1;
    for (int i = 0; i < components_; ++i) {
        hMax_ = std::max(hMax_, component_[i].h);
        vMax_ = std::max(vMax_, component_[i].v);
    }
    int blocksInMcu = 0;
    mcusX_ = (width_ + 8 * hMax_ - 1) / (8 * hMax_);
    mcusY_ = (height_ + 8 * vMax_ - 1) / (8 * vMax_);
    for (int i = 0; i < components_; ++i) {
        Component& c = component_[i];
        if (hMax_ % c.h || vMax_ % c.v) Decline();  // fractional sampling
        blocksInMcu += c.h * c.v;
        c.blocksPerLine = mcusX_ * c.h;
        c.blockRows = mcusY_ * c.v;
        const int compW = static_cast<int>((static_cast<int64_t>(width_) * c.h + hMax_ - 1) / hMax_);
        const int compH = static_cast<int>((static_cast<int64_t>(height_) * c.v + vMax_ - 1) / vMax_);
        c.scanBlocksW = (compW + 7) / 8;
        c.scanBlocksH = (compH + 7) / 8;
        // An even ratio is halved by a transform twice the size (as the
        // platform's decoder does), the rest by repeating samples.
        const int ratioH = hMax_ / c.h, ratioV = vMax_ / c.v;
        c.wide = ratioH % 2 == 0 ? 1 : 0;
        c.tall = ratioV % 2 == 0 ? 1 : 0;
        c.expandH = ratioH >> c.wide;
        c.expandV = ratioV >> c.tall;
        std::fill(std::begin(c.coefficientBits), std::end(c.coefficientBits), -1);
    }
    if (blocksInMcu > 10) Decline();
}

void Decoder::ReadHeader() {
    if (size_ < 4 || data_[0] != 0xFF || data_[1] != 0xD8) Decline();
    pos_ = 2;
    for (;;) {
        const uint8_t marker = NextMarker();
        if (marker == 0xDA) {
            if (!frame_) Decline();
            pos_ -= 2;  // the scan is read again by Decode
            DecideColour();
            Layout();
            return;
        }
        const size_t end = SegmentEnd();
        switch (marker) {
        case 0xC0:
        case 0xC1:
        case 0xC2: ReadFrame(marker, end); break;
        case 0xC4: ReadHuffman(end); break;
        case 0xDB: ReadQuant(end); break;
        case 0xDD: ReadRestartInterval(end); break;
        case 0xFE: pos_ = end; break;
        default:
            if (marker >= 0xE0 && marker <= 0xEF) {
                ReadApplication(marker, end);
                break;
            }
            // Other frames (lossless, arithmetic, hierarchical), DNL,
            // JPEG-LS parameters, anything unknown.
            Decline();
        }
        if (pos_ != end) Decline();
    }
}

// The scan's bytes up to the first marker other than a restart marker,
// destuffed into scanData_, split into intervals at the restart markers.
void Decoder::ReadScanData() {
    scanData_.clear();
    intervalStart_.assign(1, 0);
    intervalEnd_.clear();
    for (;;) {
        const uint8_t* from = data_ + pos_;
        const uint8_t* ff = static_cast<const uint8_t*>(std::memchr(from, 0xFF, size_ - pos_));
        if (!ff) Decline();  // no end marker
        scanData_.insert(scanData_.end(), from, ff);
        pos_ = static_cast<size_t>(ff - data_) + 1;
        uint8_t next;
        while ((next = Byte()) == 0xFF) {
        }
        if (next == 0x00) {
            scanData_.push_back(0xFF);
            continue;
        }
        intervalEnd_.push_back(next);
        if (next < 0xD0 || next > 0xD7) break;
        intervalStart_.push_back(scanData_.size());
    }
    endMarker_ = intervalEnd_.back();
    intervalStart_.push_back(scanData_.size());
    scanData_.resize(scanData_.size() + kPadding, 0);
    interval_ = 0;
}

void Decoder::StartInterval() {
    if (interval_ + 1 >= intervalStart_.size()) Decline();  // more intervals than markers
    const size_t start = intervalStart_[interval_];
    bits_.Start(scanData_.data() + start, intervalStart_[interval_ + 1] - start,
                scanData_.data() + scanData_.size());
    eobRun_ = 0;
    for (int i = 0; i < scanCount_; ++i) scan_[i].c->predictor = 0;
}

void Decoder::FinishInterval(bool last) {
    if (!bits_.WithinData()) Decline();  // the data ran short
    const uint8_t marker = intervalEnd_[interval_];
    ++interval_;
    if (last) {
        // Restart markers after the last interval are not ours to judge.
        if (interval_ != intervalEnd_.size()) Decline();
        return;
    }
    // Restart markers count 0 to 7 in turn.
    if (marker != 0xD0 + ((interval_ - 1) & 7)) Decline();
}

enum Mode { kSequential, kDcFirst, kDcRefine, kAcFirst, kAcRefine };

template <int kMode>
inline void Decoder::DecodeBlock(const ScanComponent& s, int16_t* block) {
    BitReader& b = bits_;
    if (kMode == kSequential || kMode == kDcFirst) {
        b.Refill();
        const int size = b.Decode(*s.dc);
        if (size < 0 || size > 15) Decline();
        if (size) s.c->predictor += Extend(b.Get(size), size);
        if (kMode == kDcFirst) {
            block[0] = static_cast<int16_t>(s.c->predictor * (1 << al_));
            return;
        }
        block[0] = static_cast<int16_t>(s.c->predictor);
        const Huffman& ac = *s.ac;
        for (int k = 1; k < 64;) {
            b.Refill();
            const int fast = ac.fastAc[b.Peek(kFastBits)];
            if (fast) {
                k += (fast >> 4) & 15;
                b.Skip(fast & 15);
                block[kNatural[k]] = static_cast<int16_t>(fast >> 8);
                ++k;
                continue;
            }
            const int symbol = b.Decode(ac);
            if (symbol < 0) Decline();
            const int run = symbol >> 4, size = symbol & 15;
            if (size) {
                k += run;
                block[kNatural[k]] = static_cast<int16_t>(Extend(b.Get(size), size));
                ++k;
            } else if (run == 15) {
                k += 16;
            } else {
                break;
            }
        }
    } else if (kMode == kDcRefine) {
        if (b.Bit()) block[0] = static_cast<int16_t>(block[0] | (1 << al_));
    } else if (kMode == kAcFirst) {
        if (eobRun_ > 0) {
            --eobRun_;
            return;
        }
        const Huffman& ac = *s.ac;
        for (int k = ss_; k <= se_; ++k) {
            b.Refill();
            const int symbol = b.Decode(ac);
            if (symbol < 0) Decline();
            const int run = symbol >> 4, size = symbol & 15;
            if (size) {
                k += run;
                block[kNatural[k]] = static_cast<int16_t>(Extend(b.Get(size), size) * (1 << al_));
            } else if (run == 15) {
                k += 15;
            } else {
                eobRun_ = 1 << run;
                if (run) eobRun_ += static_cast<int>(b.Get(run));
                --eobRun_;
                break;
            }
        }
    } else {  // kAcRefine
        const int p1 = 1 << al_, m1 = -1 * (1 << al_);
        const auto correct = [&](int16_t& coefficient) {
            if (b.Bit() && (coefficient & p1) == 0)
                coefficient = static_cast<int16_t>(coefficient + (coefficient >= 0 ? p1 : m1));
        };
        int k = ss_;
        if (eobRun_ == 0) {
            const Huffman& ac = *s.ac;
            for (; k <= se_; ++k) {
                b.Refill();
                const int symbol = b.Decode(ac);
                if (symbol < 0) Decline();
                int run = symbol >> 4, value = 0;
                const int size = symbol & 15;
                if (size) {
                    value = b.Get(1) ? p1 : m1;
                } else if (run != 15) {
                    eobRun_ = 1 << run;
                    if (run) eobRun_ += static_cast<int>(b.Get(run));
                    break;
                }
                do {
                    int16_t& coefficient = block[kNatural[k]];
                    if (coefficient != 0) {
                        correct(coefficient);
                    } else if (--run < 0) {
                        break;
                    }
                    ++k;
                } while (k <= se_);
                if (size) block[kNatural[k]] = static_cast<int16_t>(value);
            }
        }
        if (eobRun_ > 0) {
            for (; k <= se_; ++k) {
                int16_t& coefficient = block[kNatural[k]];
                if (coefficient != 0) correct(coefficient);
            }
            --eobRun_;
        }
    }
}

template <int kMode>
void Decoder::DecodeMcus() {
    const bool interleaved = scanCount_ > 1;
    const Component& only = *scan_[0].c;
    const int mcusX = interleaved ? mcusX_ : only.scanBlocksW;
    const int mcusY = interleaved ? mcusY_ : only.scanBlocksH;
    const int64_t total = static_cast<int64_t>(mcusX) * mcusY;
    int64_t untilRestart = restartInterval_ ? restartInterval_ : total;
    StartInterval();
    for (int my = 0; my < mcusY; ++my) {
        if (streaming_)
            for (int i = 0; i < scanCount_; ++i) scan_[i].c->rowOrigin = my * scan_[i].c->v;
        for (int mx = 0; mx < mcusX; ++mx) {
            if (untilRestart == 0) {
                FinishInterval(false);
                StartInterval();
                untilRestart = restartInterval_;
            }
            --untilRestart;
            if (interleaved) {
                for (int i = 0; i < scanCount_; ++i) {
                    const ScanComponent& s = scan_[i];
                    for (int by = 0; by < s.c->v; ++by)
                        for (int bx = 0; bx < s.c->h; ++bx)
                            DecodeBlock<kMode>(s, s.c->Block(mx * s.c->h + bx, my * s.c->v + by));
                }
            } else {
                DecodeBlock<kMode>(scan_[0], only.Block(mx, my));
            }
            if (bits_.NearLimit()) Decline();
        }
        if (streaming_) {
            OutputMcuRow(my);
            for (int i = 0; i < scanCount_; ++i)
                std::fill(coefficientStore_[i].begin(), coefficientStore_[i].end(), 0);
        }
    }
    FinishInterval(true);
}

void Decoder::ReadScan(size_t end) {
    scanCount_ = Byte();
    if (scanCount_ < 1 || scanCount_ > components_ || end - pos_ != static_cast<size_t>(2 * scanCount_ + 3))
        Decline();
    for (int i = 0; i < scanCount_; ++i) {
        const int id = Byte();
        const uint8_t tables = Byte();
        Component* c = nullptr;
        for (int j = 0; j < components_; ++j)
            if (component_[j].id == id) c = &component_[j];
        if (!c) Decline();
        for (int j = 0; j < i; ++j)
            if (scan_[j].c == c) Decline();
        const int dc = tables >> 4, ac = tables & 15;
        if (dc > 3 || ac > 3) Decline();
        scan_[i] = {c, &huffman_[dc], &huffman_[4 + ac]};
        if (!c->latched) {
            // Each component keeps the table it had at its first scan.
            if (!quantDefined_[c->tq]) Decline();
            std::memcpy(c->quant, quant_[c->tq], sizeof(c->quant));
            c->latched = true;
        }
    }
    ss_ = Byte();
    se_ = Byte();
    const uint8_t a = Byte();
    ah_ = a >> 4;
    al_ = a & 15;

    int mode;
    if (!progressive_) {
        if (ss_ != 0 || se_ != 63 || a != 0) Decline();
        mode = kSequential;
    } else {
        if (ss_ == 0 ? se_ != 0 : (se_ < ss_ || se_ > 63 || scanCount_ != 1)) Decline();
        if (al_ > 13) Decline();
        mode = ss_ == 0 ? (ah_ ? kDcRefine : kDcFirst) : (ah_ ? kAcRefine : kAcFirst);
        // Each band's bits in the order the standard allows.
        for (int i = 0; i < scanCount_; ++i)
            for (int k = ss_; k <= se_; ++k) {
                int& known = scan_[i].c->coefficientBits[k];
                if (ah_ != (known < 0 ? 0 : known) || (ah_ && al_ != ah_ - 1)) Decline();
                if (k > 0 && scan_[i].c->coefficientBits[0] < 0) Decline();  // AC before DC
                known = al_;
            }
    }
    for (int i = 0; i < scanCount_; ++i) {
        const ScanComponent& s = scan_[i];
        const bool needsDc = mode == kSequential || mode == kDcFirst;
        const bool needsAc = mode == kSequential || mode == kAcFirst || mode == kAcRefine;
        if ((needsDc && !s.dc->defined) || (needsAc && !s.ac->defined)) Decline();
        s.c->scanned = true;
    }

    // One sequential scan of every component is turned into rows as it is
    // read; anything else keeps the whole picture's coefficients.
    if (scans_ == 0 && mode == kSequential && scanCount_ == components_) {
        streaming_ = true;
        for (int i = 0; i < components_; ++i) {
            Component& c = component_[i];
            coefficientStore_[i].assign(static_cast<size_t>(c.blocksPerLine) * c.v * 64, 0);
            c.coefficients = coefficientStore_[i].data();
        }
    } else if (scans_ == 0) {
        uint64_t bytes = 0;
        for (int i = 0; i < components_; ++i)
            bytes += static_cast<uint64_t>(component_[i].blocksPerLine) * component_[i].blockRows * 128;
        if (bytes > kMaxCoefficientBytes) Decline();
        for (int i = 0; i < components_; ++i) {
            Component& c = component_[i];
            coefficientStore_[i].assign(static_cast<size_t>(c.blocksPerLine) * c.blockRows * 64, 0);
            c.coefficients = coefficientStore_[i].data();
            c.rowOrigin = 0;
        }
    } else if (streaming_) {
        Decline();  // a second scan after a complete one
    }
    ++scans_;
    ReadScanData();
    switch (mode) {
    case kSequential: DecodeMcus<kSequential>(); break;
    case kDcFirst: DecodeMcus<kDcFirst>(); break;
    case kDcRefine: DecodeMcus<kDcRefine>(); break;
    case kAcFirst: DecodeMcus<kAcFirst>(); break;
    default: DecodeMcus<kAcRefine>(); break;
    }
}

void Decoder::AllocatePlanes() {
    for (int i = 0; i < components_; ++i) {
        Component& c = component_[i];
        const size_t width = static_cast<size_t>(c.blocksPerLine) * (8 << c.wide);
        // Rows are read in groups of 32 samples.
        c.planeStride = (width + 63) & ~size_t{31};
        c.plane.assign(c.planeStride * static_cast<size_t>(c.v * (8 << c.tall)), 0);
        if (c.expandH > 1) c.expanded.assign(c.planeStride * c.expandH + 64, 0);
    }
}

void Decoder::OutputMcuRow(int mcuRow) {
    for (int i = 0; i < components_; ++i) {
        Component& c = component_[i];
        const JpegDecodeDsp::IdctRow idct = dsp_->idctRow[c.tall][c.wide];
        const size_t tileH = static_cast<size_t>(8) << c.tall;
        for (int by = 0; by < c.v; ++by)
            if (!idct(c.Block(0, mcuRow * c.v + by), static_cast<size_t>(c.blocksPerLine), c.quant,
                      c.plane.data() + by * tileH * c.planeStride, c.planeStride))
                Decline();
    }
    const int rows = 8 * vMax_;
    for (int r = 0; r < rows; ++r) {
        const int32_t y = mcuRow * rows + r;
        if (y >= height_) break;
        const uint8_t* line[3];
        for (int i = 0; i < components_; ++i) {
            Component& c = component_[i];
            const uint8_t* source = c.plane.data() + static_cast<size_t>(r / c.expandV) * c.planeStride;
            if (c.expandH > 1) {
                uint8_t* out = c.expanded.data();
                const size_t count = (static_cast<size_t>(width_) + c.expandH - 1) / c.expandH;
                for (size_t x = 0; x < count; ++x)
                    std::memset(out + x * c.expandH, source[x], static_cast<size_t>(c.expandH));
                source = out;
            }
            line[i] = source;
        }
        uint8_t* out = rows_ + static_cast<size_t>(height_ - 1 - y) * stride_;
        if (components_ == 1)
            std::memcpy(out, line[0], static_cast<size_t>(width_));
        else
            dsp_->yccToBgr(line[0], line[1], line[2], out, static_cast<size_t>(width_));
    }
}

void Decoder::Decode(uint8_t* rows, size_t stride) {
    rows_ = rows;
    stride_ = stride;
    dsp_ = &JpegDecodeDspFor(ActiveSimd());
    AllocatePlanes();
    for (;;) {
        const uint8_t marker = NextMarker();
        if (marker == 0xD9) break;
        const size_t end = SegmentEnd();
        switch (marker) {
        case 0xC4: ReadHuffman(end); break;
        case 0xDB: ReadQuant(end); break;
        case 0xDD: ReadRestartInterval(end); break;
        case 0xDA: {
            ReadScan(end);
            // The marker that ended the scan's data comes next.
            pos_ -= 2;
            if (data_[pos_] != 0xFF) Decline();
            continue;
        }
        case 0xFE: pos_ = end; break;
        default:
            if (marker >= 0xE0 && marker <= 0xEF) {
                pos_ = end;
                break;
            }
            Decline();
        }
        if (pos_ != end) Decline();
    }
    if (streaming_) return;
    if (scans_ == 0) Decline();
    for (int i = 0; i < components_; ++i) {
        const Component& c = component_[i];
        if (!c.scanned) Decline();
        if (progressive_)
            // Bands never sent, or sent without their last bits, are
            // smoothed over by the platform decoder.
            for (int bits : c.coefficientBits)
                if (bits != 0) Decline();
    }
    for (int my = 0; my < mcusY_; ++my) OutputMcuRow(my);
}

// The picture's size, depth and resolution, or declined.
struct Header {
    int32_t width, height;
    bool gray;
    double dpiX, dpiY;
    size_t stride;
};

int Prepare(const uint8_t* data, size_t size, Decoder& decoder, Header& header) {
    if (const int result = CheckComplete(ImageFormat::kJpeg, data, size); result != susie::kSuccess)
        return result;
    if (size > kMaxImageBytes) return susie::kNoMemory;
    decoder.ReadHeader();
    header = {decoder.width(), decoder.height(), decoder.gray(), decoder.dpiX(), decoder.dpiY(),
              DibStride(decoder.width(), decoder.gray() ? 8 : 24)};
    if (static_cast<uint64_t>(header.stride) * static_cast<uint64_t>(header.height) > kMaxImageBytes)
        return susie::kNoMemory;
    return susie::kSuccess;
}

}  // namespace

int ReadJpegInfo(const uint8_t* data, size_t size, susie::PictureInfoRecord& info) {
    try {
        Decoder decoder(data, size);
        Header header;
        if (const int result = Prepare(data, size, decoder, header); result != susie::kSuccess)
            return result;
        info = {};
        info.width = header.width;
        info.height = header.height;
        info.x_density = DensityOf(header.dpiX);
        info.y_density = DensityOf(header.dpiY);
        info.colorDepth = static_cast<int16_t>(header.gray ? 8 : 24);
        info.hInfo = nullptr;
        return susie::kSuccess;
    } catch (const Declined&) {
        return kLeftToPlatform;
    }
}

int DecodeJpeg(const uint8_t* data, size_t size, HLOCAL& infoHandle, HLOCAL& bitsHandle) {
    try {
        Decoder decoder(data, size);
        Header header;
        if (const int result = Prepare(data, size, decoder, header); result != susie::kSuccess)
            return result;
        const std::vector<RGBQUAD> greys = header.gray ? GrayColours(256) : std::vector<RGBQUAD>();
        DecodedShape shape;
        shape.width = header.width;
        shape.height = header.height;
        shape.bitCount = header.gray ? 8 : 24;
        shape.imageSize = header.stride * static_cast<size_t>(header.height);
        shape.dpiX = header.dpiX;
        shape.dpiY = header.dpiY;
        shape.palette = greys.data();
        shape.paletteCount = static_cast<uint32_t>(greys.size());
        return HandOverPicture(shape, true, [&](uint8_t* rows) {
            decoder.Decode(rows, header.stride);
            return static_cast<int>(susie::kSuccess);
        }, infoHandle, bitsHandle);
    } catch (const Declined&) {
        return kLeftToPlatform;
    } catch (const std::bad_alloc&) {
        return kLeftToPlatform;  // the platform decoder may need less
    }
}

}  // namespace pixlode
