/*
 * Checks two things the program does with its surroundings: clearing the registry and reading
 * version strings. Clearing has to remove the maker's key with everything below it, and also the
 * shortcut and file types that lie outside that key. The tests put a scoped key and a temporary
 * folder in place first, so that the clearing finds only what they made. The version tests read
 * the running test program itself, then a module without strings and a missing file.
 */
#include <gtest/gtest.h>

#include <string>

#include <objbase.h>

#include "registry_clear.h"
#include "registry_keys.h"
#include "shell_registration.h"
#include "test_support.h"
#include "version_info.h"

namespace {

TEST(RegistryClear, DeletesTheMakersKeyWithAllBelowIt) {
    testing_support::ScopedRegistryKey maker(TW_REG_MAKER_KEY);
    testing_support::SetRegistryDword(TW_REG_APP_KEY "\\Config", "flags", 19);
    testing_support::SetRegistryString(TW_REG_APP_KEY "\\Recent Document List", "Document1", "C:\\a.zip");
    testing_support::SetRegistryDword(TW_REG_CODEC_KEY, "JpegQuality", 90);
    // A branch beside the program's own key and several levels deep: the whole tree has to go, not
    // only the keys the program knows.
    testing_support::SetRegistryDword(TW_REG_MAKER_KEY "\\Other\\Deep\\Deeper", "x", 1);

    EXPECT_TRUE(shell::ClearRegistry());
    HKEY key;
    EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, TW_REG_MAKER_KEY, 0, KEY_READ, &key), ERROR_SUCCESS);

    // Nothing there to clear is no failure either.
    EXPECT_TRUE(shell::ClearRegistry());
}

// "レジストリのクリア" is how the program is uninstalled: what the settings
// page added to the shell goes with the settings.
TEST(RegistryClear, TakesAwayTheSendToShortcutAndTheFileTypes) {
    // The shortcut is made through COM. The inner block makes sure that everything in it is
    // destroyed before CoUninitialize.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        testing_support::ScopedRegistryKey maker(TW_REG_MAKER_KEY);
        testing_support::TempFolder folder;
        testing_support::ScopedSendToFolder sendTo(folder.Path());
        const std::wstring program = shell::ProgramFile();
        // Makes sure that the replaced folder is in force before a shortcut is written; otherwise
        // the next step would reach the user's real one.
        ASSERT_EQ(shell::SendToFolder(), std::wstring(folder.Path().begin(), folder.Path().end()));
        ASSERT_TRUE(shell::AddSendToShortcut(shell::SendToFolder(), program));
        ASSERT_TRUE(shell::RegisterFileTypes({L".twtestclear"}, program));

        EXPECT_TRUE(shell::ClearRegistry());
        EXPECT_FALSE(testing_support::FileExists(folder / "Tarnwick.lnk"));
        EXPECT_FALSE(shell::AreFileTypesRegistered());
        HKEY key;
        EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Classes\\.twtestclear", 0, KEY_READ, &key), ERROR_SUCCESS);
    }
    CoUninitialize();
}

TEST(VersionInfo, ReadsTheProgramsStringsForItsTranslation) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    shell::VersionInfo version(path);
    ASSERT_TRUE(version.IsValid());
    // 0411 is the language id of Japanese, and 03a4 is code page 932 in hexadecimal.
    EXPECT_EQ(version.Prefix(), "StringFileInfo\\041103a4\\");
    EXPECT_EQ(version.Value("ProductVersion"), "1, 0, 0, 0");
    EXPECT_EQ(version.Value("LegalCopyright"), "Copyright (C) 2026 Oskel");
    EXPECT_EQ(version.Value("NoSuchValue"), "");
}

// A file that is there without the resource and a file that is not there end alike: not valid, and
// an empty string for a value asked for.
TEST(VersionInfo, AModuleWithoutAVersionResourceOrNoFileHasNoStrings) {
    const std::string paths[] = {testing_support::FixturePath("fx_image.spi"), "C:\\no\\such\\file.exe"};
    for (const std::string& path : paths) {
        shell::VersionInfo none(path.c_str());
        EXPECT_FALSE(none.IsValid()) << path;
        EXPECT_EQ(none.Value("ProductVersion"), "") << path;
    }
}

}  // namespace
