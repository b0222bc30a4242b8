/*
 * Checks how the user's choices about plug-ins are kept in the registry, and how extension lists
 * are tidied and matched. The registry tests look at one direction at a time: they save and then
 * inspect the raw bytes, or plant raw bytes and see what loading accepts. That way a mistake made
 * alike in writing and reading still shows. The list tests call their functions directly and touch
 * no registry.
 */
#include <gtest/gtest.h>

#include <string>

#include "plugin_choices.h"
#include "registry_keys.h"
#include "test_support.h"

using testing_support::ScopedRegistryKey;
using testing_support::SetRegistryBytes;
using testing_support::SetRegistryString;

namespace {

constexpr char kKey[] = TW_REG_APP_KEY "\\Plugins";
constexpr char kExtensionsKey[] = TW_REG_APP_KEY "\\Plugins\\Extensions";

// Returns the bytes exactly as stored, closing NULs included, so that tests can check how a list
// is ended. A missing key or value gives a bracketed text instead, and a value over 512 bytes also
// reads as "(no value)".
std::string RawValue(const char* key, const char* name, DWORD* type) {
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &opened) != ERROR_SUCCESS) return "(no key)";
    char data[512] = {};
    DWORD size = sizeof data;
    const LONG result = RegQueryValueExA(opened, name, nullptr, type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(opened);
    return result == ERROR_SUCCESS ? std::string(data, size) : "(no value)";
}

class Choices : public ::testing::Test {
protected:
    ScopedRegistryKey appKey{TW_REG_APP_KEY};
};

// "表" ends in the byte 0x5C, a backslash when read byte by byte.
const std::string kJapanese = "表示.spi";

TEST_F(Choices, TheOrderTheSwitchesAndTheListsAreKeptByFileName) {
    core::PluginChoices choices;
    // "A.SPI" names the same file as "a.spi", so only the first of the two keeps a place in the
    // order.
    choices.SetOrder({"a.spi", kJapanese, "b.spi", "A.SPI"});
    choices.Set("b.spi", {false, {}});
    choices.Set("a.spi", {true, "*.tlg;*.tlg6"});
    ASSERT_TRUE(choices.Save());

    DWORD type = 0;
    // The lengths are given because the text holds NULs. The last 8 bytes are the NUL ending the
    // Japanese name, the five of "b.spi", its own NUL and the one that closes the list.
    EXPECT_EQ(RawValue(kKey, "Order", &type), std::string("a.spi\0", 6) + kJapanese + std::string("\0b.spi\0\0", 8));
    EXPECT_EQ(type, DWORD{REG_MULTI_SZ});
    EXPECT_EQ(RawValue(kKey, "Off", &type), std::string("b.spi\0\0", 7));
    EXPECT_EQ(RawValue(kExtensionsKey, "a.spi", &type), std::string("*.tlg;*.tlg6\0", 13));
    EXPECT_EQ(type, DWORD{REG_SZ});

    const core::PluginChoices loaded = core::PluginChoices::Load();
    EXPECT_EQ(loaded, choices);
    // The ranks are 0 for a.spi, 1 for the Japanese name and 2 for b.spi; the dropped duplicate
    // takes up no number.
    EXPECT_EQ(loaded.Rank("B.SPI"), 2u);
    EXPECT_EQ(loaded.Rank(kJapanese), 1u);
    EXPECT_EQ(loaded.Rank("c.spi"), core::PluginChoices::kNotRanked);
    EXPECT_FALSE(loaded.Of("B.spi").on);
    EXPECT_TRUE(loaded.Of("c.spi").on);

    // A list cleared goes from the registry.
    choices.Set("a.spi", {});
    ASSERT_TRUE(choices.Save());
    // Saving has to delete the old value, since one left behind would come back at the next load.
    EXPECT_EQ(RawValue(kExtensionsKey, "a.spi", &type), "(no value)");
    EXPECT_EQ(core::PluginChoices::Load(), choices);
}

// The registry is outside input: what the program would not have written
// is left out, and the rest is taken.
TEST_F(Choices, WhatTheRegistryHoldsIsTakenOnlyAsFarAsItIsValid) {
    const char orderBytes[] = "good.spi\0..\\up.spi\0C:\\x.spi\0CON\0also.spi\0";  // and the literal's NUL
    // sizeof counts the literal's own NUL, which here serves as the empty string that closes the
    // list.
    const std::string order(orderBytes, sizeof orderBytes);
    SetRegistryBytes(kKey, "Order", order.data(), static_cast<DWORD>(order.size()), REG_MULTI_SZ);
    SetRegistryString(kKey, "Off", "good.spi");  // a string, not a list: no switches
    SetRegistryString(kExtensionsKey, "good.spi", "*.tlg");
    SetRegistryString(kExtensionsKey, "also.spi", "*.exe;bad*");
    SetRegistryString(kExtensionsKey, "a\\b.spi", "*.x");
    testing_support::SetRegistryDword(kExtensionsKey, "dword.spi", 1);
    core::PluginChoices loaded = core::PluginChoices::Load();
    EXPECT_EQ(loaded.Order(), (std::vector<std::string>{"good.spi", "also.spi"}));
    EXPECT_TRUE(loaded.Of("good.spi").on);
    EXPECT_EQ(loaded.Of("good.spi").extensions, "*.tlg");
    // One bad item spoils the whole list: "bad*" is refused, so "*.exe" beside it is not taken
    // either.
    EXPECT_EQ(loaded.Of("also.spi").extensions, "");
    EXPECT_EQ(loaded.Of("dword.spi").extensions, "");

}

TEST(ExtensionLists, AreWrittenInOneFormOrRefused) {
    struct Case {
        const char* typed;
        const char* normal;  // null: refused
    };
    // Accepted lists come back in lower case, without blanks, empty items or repeats, and ".tlg6"
    // gains its star. The Japanese cases need work by character: the second byte of "表" equals the
    // refused backslash, and that of "ア" equals a capital A, which must not be lowered.
    const Case cases[] = {
        {"*.TLG; .tlg6", "*.tlg;*.tlg6"},
        {"", ""},
        {" ; ;", ""},
        {"*.tlg;*.TLG", "*.tlg"},
        {"*.tar.gz", "*.tar.gz"},
        {"*.表", "*.表"},
        {"*.ア", "*.ア"},
        {"tlg", nullptr},
        {"*.", nullptr},
        {"*.a*b", nullptr},
        {"*.a b", nullptr},
        {"*..x", nullptr},
        {"*.x.", nullptr},
        {"*.x\\y", nullptr},
        {"*.x;*.y?", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The starting text shows that a refused list leaves the caller's string untouched.
        std::string normal = "before";
        EXPECT_EQ(core::NormalizeExtensionList(c.typed, &normal), c.normal != nullptr);
        EXPECT_EQ(normal, c.normal ? c.normal : "before");
    }
    std::string longList;
    // Each item is valid and a trailing semicolon is allowed, so only the size can cause the
    // refusal: 40 items of 8 characters make 320.
    for (int i = 0; i < 40; ++i) longList += "*.e" + std::to_string(1000 + i) + ";";
    std::string normal;
    EXPECT_FALSE(core::NormalizeExtensionList(longList, &normal));
}

TEST(ExtensionLists, MatchTheEndOfANameWithoutCase) {
    struct Case {
        const char* name;
        const char* list;
        bool matches;
    };
    // The whole pattern after the star must end the name, dot included: "tlg" has no dot, and
    // "a.GZ" lacks the ".tar" part. An empty list sets no limit and matches every name.
    const Case cases[] = {
        {"a.TLG", "*.tlg;*.tlg6", true},
        {"C:\\pics\\a.tlg6", "*.tlg;*.tlg6", true},
        {"a.tlg7", "*.tlg;*.tlg6", false},
        {"tlg", "*.tlg", false},
        {"a.tar.gz", "*.gz", true},
        {"sub/a.GZ", "*.tar.gz", false},
        {"a.表", "*.表", true},
        // "ア" is 83 41 and "ツ" 83 61: their trail bytes are no letters.
        {"a.ツ", "*.ア", false},
        {"a.ア", "*.ア", true},
        {"anything", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.list);
        EXPECT_EQ(core::NameHasListedExtension(c.name, c.list), c.matches);
    }
}

}  // namespace
