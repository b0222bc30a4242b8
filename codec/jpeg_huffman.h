// The Huffman tables of the JPEG encoder: the standard's example tables, and
// tables built for one picture from how often it uses each symbol.
#pragma once

#include <cstdint>
#include <vector>

namespace pixlode {

// A table as the DHT segment carries it: how many codes of each length
// 1..16, then the symbols in order of their codes.
struct HuffmanTable {
    uint8_t counts[16];
    std::vector<uint8_t> symbols;
};

extern const HuffmanTable kStandardDcLuma;
extern const HuffmanTable kStandardAcLuma;
extern const HuffmanTable kStandardDcChroma;
extern const HuffmanTable kStandardAcChroma;

// Code and length of every symbol of a table (0 for symbols it lacks).
struct HuffmanCodes {
    uint16_t code[256] = {};
    uint8_t length[256] = {};
};

HuffmanCodes BuildCodes(const HuffmanTable& table);

// The shortest table for symbols used this often, with no code longer than
// 16 bits and none made of 1 bits only (both as the standard asks). Symbols
// of count 0 get no code; a table for nothing gets symbol 0.
HuffmanTable OptimalTable(const uint32_t (&frequencies)[256]);

}  // namespace pixlode
