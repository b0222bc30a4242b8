/*
 * Checks the filter block that shell::BuildFilter makes from a catalogue of plug-ins and a mask:
 * NUL-terminated strings, description and patterns in turn, closed by an extra NUL. Catalogue
 * supplies fixture plug-ins, and FilterText flattens a block into one line that can be compared.
 * The caller owns each block and frees it with LocalFree. Besides the text, the tests watch the
 * load state of the entries, which BuildFilter must leave as it found it.
 */
#include <gtest/gtest.h>

#include <string>

#include "file_filter.h"
#include "test_support.h"

using testing_support::FixturePath;

namespace {

// The whole block, NULs included, up to and including its final NUL.
std::string FilterText(HLOCAL filter) {
    const char* p = static_cast<const char*>(filter);
    std::string text;
    // An empty string ends the walk, so "A\0B\0\0" gives "A|B|" and anything behind a double NUL
    // would go unseen.
    while (*p) {
        std::string part(p);
        text += part + '|';
        p += part.size() + 1;
    }
    return text;
}

// The order matters: patterns come out in it, and a test below relies on index 0 and 1 being the
// first two plug-ins.
core::PluginCatalogue Catalogue() {
    core::PluginCatalogue catalogue;
    catalogue.Append(core::PluginModule(FixturePath("fx_image.spi")));
    catalogue.Append(core::PluginModule(FixturePath("fx_archive.spi")));
    catalogue.Append(core::PluginModule(FixturePath("fx_other_type.spi")));  // cannot load: skipped
    return catalogue;
}

TEST(FileFilter, PatternsInCatalogueOrderThenPairs) {
    struct Case {
        // As the rows show, the pairs after All Images appear only with 0x10 set, while the low
        // two bits decide which plug-ins contribute: 0x03 brings in both, 0x01 just one.
        uint32_t mask;
        const char* text;
    };
    const Case cases[] = {
        {0x13, "All files|*.*|All Images|*.fx;*.fx|Fixture files|*.fx|Fixture files|*.fx|"},
        {0x03, "All files|*.*|All Images|*.fx;*.fx|"},
        {0x11, "All files|*.*|All Images|*.fx|Fixture files|*.fx|"},
        {0x00, "All files|*.*|All Images|"},
    };
    for (const Case& c : cases) {
        // Built anew for each mask, so no load state carries over from the case before.
        core::PluginCatalogue catalogue = Catalogue();
        HLOCAL filter = shell::BuildFilter(catalogue, c.mask);
        ASSERT_NE(filter, nullptr);
        EXPECT_EQ(FilterText(filter), c.text) << c.mask;
        LocalFree(filter);
        // Entries released before stay released.
        for (auto& entry : catalogue) EXPECT_FALSE(entry.Module().IsLoaded()) << entry.Path();
    }
}

TEST(FileFilter, WithoutPatternsAllImagesIsFollowedByTheClosingNul) {
    core::PluginCatalogue empty;
    HLOCAL filter = shell::BuildFilter(empty, 0x13);
    ASSERT_NE(filter, nullptr);
    const char expected[] = "All files\0*.*\0All Images\0";  // and the literal's own NUL
    // 10 + 4 + 11 bytes for the three strings and 1 for the closing NUL make 26. The pattern
    // string after All Images is missing altogether, not present as an empty one.
    ASSERT_EQ(LocalSize(filter), sizeof expected);
    // Both strings are built with an explicit length, as otherwise the comparison would stop at
    // the first NUL, after "All files".
    EXPECT_EQ(std::string(static_cast<const char*>(filter), sizeof expected), std::string(expected, sizeof expected));
    LocalFree(filter);
}

TEST(FileFilter, LoadedEntriesStayLoaded) {
    core::PluginCatalogue catalogue = Catalogue();
    // Only entry 0 is loaded beforehand. BuildFilter may unload just what it loaded itself, so
    // entry 0 stays loaded and entry 1 does not.
    ASSERT_NE(catalogue[0].Load(), 0u);
    LocalFree(shell::BuildFilter(catalogue, 0x13));
    EXPECT_TRUE(catalogue[0].IsLoaded());
    EXPECT_FALSE(catalogue[1].IsLoaded());
}

// A plug-in that names a file type for every number asked: only its first
// 256 are taken, and the plug-ins after it still have their say.
TEST(FileFilter, APluginWithEndlessFileTypesGivesItsFirst256) {
    core::PluginCatalogue catalogue;
    catalogue.Append(core::PluginModule(FixturePath("fx_info_endless.spi")));
    catalogue.Append(core::PluginModule(FixturePath("fx_archive.spi")));
    HLOCAL filter = shell::BuildFilter(catalogue, 0x13);
    ASSERT_NE(filter, nullptr);
    std::string joined, pairs;
    // The even numbers from 2 to 512 are 256 types, starting with "Endless 2|*.e2|". `joined`
    // keeps its last semicolon because the next plug-in's "*.fx" follows it.
    for (int k = 2; k <= 512; k += 2) {
        const std::string pattern = "*.e" + std::to_string(k);
        joined += pattern + ";";
        pairs += "Endless " + std::to_string(k) + "|" + pattern + "|";
    }
    EXPECT_EQ(FilterText(filter),
              "All files|*.*|All Images|" + joined + "*.fx|" + pairs + "Fixture files|*.fx|");
    LocalFree(filter);
    for (auto& entry : catalogue) EXPECT_FALSE(entry.Module().IsLoaded()) << entry.Path();
}

}  // namespace
