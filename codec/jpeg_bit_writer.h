// The entropy-coded part of a JPEG file: bits gathered most significant
// first in a 64-bit word, written out eight bytes at a time when none of
// them is 0xFF, otherwise byte by byte with the 0x00 the standard puts after
// each 0xFF. Bytes go to the caller's writer in chunks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace pixlode {

// Takes the next bytes of the file; false stops the encoder.
using JpegByteWriter = std::function<bool(const uint8_t* data, size_t size)>;

class JpegBitWriter {
public:
    explicit JpegBitWriter(const JpegByteWriter& write) : write_(write), buffer_(kChunk + kSlack) {}

    // Room for bytes more of output. n Puts take at most 8 * n + 16 bytes:
    // 4 bytes of bits each, every byte maybe followed by 0x00, and a word
    // that was nearly full before them.
    void Reserve(size_t bytes) {
        if (used_ + bytes > buffer_.size()) {
            Flush();
            if (bytes > buffer_.size()) buffer_.resize(bytes);
        }
    }
    // count is 1..32 and bits has no bit set above it.
    void Put(uint32_t bits, int count) {
        if (count < free_) {
            word_ = (word_ << count) | bits;
            free_ -= count;
            return;
        }
        // The word fills up: its last free bits take the top of bits, the
        // rest start the next word (the bits already sent stay above and
        // leave it by the shifts to come).
        const int rest = count - free_;
        word_ = (word_ << free_) | (bits >> rest);
        PutWord(word_);
        word_ = bits;
        free_ = 64 - rest;
    }
    // Pads the last byte with 1 bits, as the standard asks, and moves the
    // pending bytes out of the word.
    void AlignToByte() {
        Reserve(32);
        if (const int pending = 64 - free_; pending % 8)
            Put((1u << (8 - pending % 8)) - 1, 8 - pending % 8);
        for (int shift = 64 - free_ - 8; shift >= 0; shift -= 8)
            PutByte(static_cast<uint8_t>(word_ >> shift));
        word_ = 0;
        free_ = 64;
    }
    void PutBytes(const uint8_t* data, size_t size) {
        Reserve(size);
        std::memcpy(buffer_.data() + used_, data, size);
        used_ += size;
    }
    // Hands the gathered bytes to the writer once they make a chunk.
    void FlushIfFull() {
        if (used_ >= kChunk) Flush();
    }
    void Flush() {
        if (ok_ && used_) ok_ = write_(buffer_.data(), used_);
        used_ = 0;
    }
    bool ok() const { return ok_; }

private:
    static constexpr size_t kChunk = 64 * 1024;
    static constexpr size_t kSlack = 4096;

    void PutByte(uint8_t byte) {
        buffer_[used_++] = byte;
        if (byte == 0xFF) buffer_[used_++] = 0x00;
    }
    // A word leaves the buffer at the front: reserve before each batch of Puts.
    void PutWord(uint64_t word) {
        const uint64_t inverted = ~word;  // a zero byte here is 0xFF there
        if (((inverted - 0x0101010101010101ull) & ~inverted & 0x8080808080808080ull) == 0) {
            const uint64_t bigEndian = __builtin_bswap64(word);
            std::memcpy(buffer_.data() + used_, &bigEndian, 8);
            used_ += 8;
            return;
        }
        for (int shift = 56; shift >= 0; shift -= 8) PutByte(static_cast<uint8_t>(word >> shift));
    }

    const JpegByteWriter& write_;
    std::vector<uint8_t> buffer_;
    size_t used_ = 0;
    uint64_t word_ = 0;
    int free_ = 64;
    bool ok_ = true;
};

}  // namespace pixlode
