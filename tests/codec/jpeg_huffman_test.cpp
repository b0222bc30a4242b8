// The Huffman tables the JPEG encoder makes for a picture, checked against
// the rules of the format: codes of at most 16 bits, none made of 1 bits
// only, a code for every symbol used and for no other, rarer symbols never
// with shorter codes.
#include "jpeg_huffman.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace pixlode {
namespace {

struct TableCase {
    const char* name;
    std::map<int, uint32_t> frequencies;  // symbol -> count
};

// Counts that grow like the Fibonacci numbers make the unlimited tree as
// deep as it can be: 30 symbols would need codes of 29 bits.
std::map<int, uint32_t> Fibonacci(int symbols) {
    std::map<int, uint32_t> out;
    uint32_t a = 1, b = 1;
    for (int i = 0; i < symbols; ++i) {
        out[i * 7 % 256] = a;
        const uint32_t next = a + b;
        a = b;
        b = next;
    }
    return out;
}

std::map<int, uint32_t> AllSymbols() {
    std::map<int, uint32_t> out;
    for (int s = 0; s < 256; ++s) out[s] = 1 + static_cast<uint32_t>(s * s % 1000);
    return out;
}

void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }

class OptimalTableRules : public testing::TestWithParam<TableCase> {};

TEST_P(OptimalTableRules, HoldForTheseCounts) {
    uint32_t frequencies[256] = {};
    for (const auto& [symbol, count] : GetParam().frequencies) frequencies[symbol] = count;
    const HuffmanTable table = OptimalTable(frequencies);

    size_t codes = 0;
    double kraft = 0;  // the share of the code space used; below 1 leaves the all-ones code free
    for (int length = 1; length <= 16; ++length) {
        codes += table.counts[length - 1];
        kraft += table.counts[length - 1] / static_cast<double>(1 << length);
    }
    ASSERT_EQ(codes, table.symbols.size());
    EXPECT_LT(kraft, 1.0);

    const HuffmanCodes built = BuildCodes(table);
    std::vector<int> used;
    for (const auto& [symbol, count] : GetParam().frequencies) used.push_back(symbol);
    if (used.empty()) used.push_back(0);
    EXPECT_EQ(table.symbols.size(), used.size());
    for (const int symbol : used) {
        ASSERT_GT(built.length[symbol], 0) << "symbol " << symbol << " has no code";
        EXPECT_LE(built.length[symbol], 16);
        EXPECT_NE(built.code[symbol], (1u << built.length[symbol]) - 1) << "all ones";
    }
    for (const int a : used)
        for (const int b : used) {
            if (frequencies[a] > frequencies[b]) {
                EXPECT_LE(built.length[a], built.length[b]) << a << " is more frequent than " << b;
            }
        }
}

INSTANTIATE_TEST_SUITE_P(
    Counts, OptimalTableRules,
    testing::Values(TableCase{"none", {}}, TableCase{"one_symbol", {{0x00, 5000}}},
                    TableCase{"two_symbols", {{0x00, 1}, {0xF0, 1}}},
                    TableCase{"fibonacci_30", Fibonacci(30)},
                    TableCase{"fibonacci_45", Fibonacci(45)},
                    TableCase{"all_256", AllSymbols()}),
    [](const testing::TestParamInfo<TableCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pixlode
