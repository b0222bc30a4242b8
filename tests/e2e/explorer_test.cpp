// "送る" and the file types, added and taken away by the settings page's
// buttons and by "レジストリのクリア": nothing until the user asks, and the
// registry as it was before once they are gone. The SendTo folder is one of
// the test's own for the run.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "message_boxes.h"
#include "program_ids.h"
#include "program_test.h"
#include "registry.h"
#include "registry_tree.h"

namespace {

constexpr int kSendToAdd = 1053;
constexpr int kSendToRemove = 1054;
constexpr int kFileTypesAdd = 1055;
constexpr int kFileTypesRemove = 1056;
constexpr char kCaption[] = "エクスプローラーから開く";
constexpr wchar_t kClasses[] = L"Software\\Classes";

using testing_support::Wide;

std::wstring ClassString(const std::wstring& key) {
    wchar_t value[1024] = {};
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, (std::wstring(kClasses) + L"\\" + key).c_str(), nullptr, RRF_RT_REG_SZ,
                     nullptr, value, &size) != ERROR_SUCCESS)
        return {};
    return value;
}

bool HasClassValue(const std::wstring& key, const wchar_t* name) {
    return RegGetValueW(HKEY_CURRENT_USER, (std::wstring(kClasses) + L"\\" + key).c_str(), name, RRF_RT_ANY, nullptr,
                        nullptr, nullptr) == ERROR_SUCCESS;
}

class E2EExplorer : public ProgramTest {
protected:
    bool Enabled(int id) { return IsWindowEnabled(main.Control(id)) != FALSE; }
    // Clicks a button and waits until the page shows its outcome.
    bool ClickAndWait(int id, int becomesEnabled) {
        return e2e::Click(main.Control(id)) && e2e::WaitUntil([&] { return Enabled(becomesEnabled) && !Enabled(id); });
    }
    std::string Difference() {
        return testing_support::RegistryTreeDifference(before,
                                                       testing_support::ReadRegistryTree(HKEY_CURRENT_USER, kClasses));
    }

    testing_support::TempFolder sendTo;
    testing_support::ScopedSendToFolder sendToFolder{sendTo.Path()};
    const std::string shortcut = sendTo / "Tarnwick.lnk";
    testing_support::RegistryTree before = ClassesAsWindowsHasThem();

private:
    // Windows always has the user's classes key; a fresh Wine prefix may
    // not, and the program's first registration would then seem to leave
    // the key itself behind.
    static testing_support::RegistryTree ClassesAsWindowsHasThem() {
        HKEY classes = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, kClasses, 0, nullptr, 0, KEY_READ, nullptr, &classes, nullptr) ==
            ERROR_SUCCESS)
            RegCloseKey(classes);
        return testing_support::ReadRegistryTree(HKEY_CURRENT_USER, kClasses);
    }
};

TEST_F(E2EExplorer, SendToAndTheFileTypesComeOnlyWhenAskedForAndGoWithoutATrace) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(main.SelectPage(program::kSettingsPage));
    EXPECT_TRUE(Enabled(kSendToAdd) && !Enabled(kSendToRemove));
    EXPECT_TRUE(Enabled(kFileTypesAdd) && !Enabled(kFileTypesRemove));
    EXPECT_EQ(Difference(), "");  // a start adds nothing
    EXPECT_FALSE(testing_support::FileExists(shortcut));

    ASSERT_TRUE(ClickAndWait(kSendToAdd, kSendToRemove));
    EXPECT_TRUE(testing_support::FileExists(shortcut));
    ASSERT_TRUE(e2e::Click(main.Control(kFileTypesAdd)));
    HWND box = e2e::WaitForDialog(process.Id(), main.Handle(), kCaption);
    ASSERT_TRUE(box);
    // Our ZIP plug-in and the codec library name these.
    const std::string text = e2e::MessageBoxText(box);
    for (const char* extension : {".zip", ".bmp", ".png", ".jpg"})
        EXPECT_NE(text.find(extension), std::string::npos) << extension << " in " << text;
    SaveScreenshot("file-types-registered", box);
    ASSERT_TRUE(e2e::PressButton(box, IDOK));
    ASSERT_TRUE(e2e::WaitUntil([&] { return Enabled(kFileTypesRemove); }));
    SaveScreenshot("settings-explorer");

    const std::wstring program = Wide(ProgramPath());
    EXPECT_EQ(ClassString(L"Oskel.Tarnwick\\shell\\open\\command"), L"\"" + program + L"\" \"%1\"");
    EXPECT_TRUE(HasClassValue(L".zip\\OpenWithProgids", L"Oskel.Tarnwick"));

    ASSERT_TRUE(ClickAndWait(kSendToRemove, kSendToAdd));
    ASSERT_TRUE(e2e::Click(main.Control(kFileTypesRemove)));
    ASSERT_TRUE(e2e::WaitUntil([&] { return !Enabled(kFileTypesRemove); }));
    EXPECT_FALSE(testing_support::FileExists(shortcut));
    EXPECT_EQ(Difference(), "");

    // Added again, then "レジストリのクリア": gone as well.
    ASSERT_TRUE(ClickAndWait(kSendToAdd, kSendToRemove));
    ASSERT_TRUE(e2e::Click(main.Control(kFileTypesAdd)));
    box = e2e::WaitForDialog(process.Id(), main.Handle(), kCaption);
    ASSERT_TRUE(box);
    ASSERT_TRUE(e2e::PressButton(box, IDOK));
    ASSERT_TRUE(e2e::WaitUntilGone(box));
    ASSERT_TRUE(main.PostCommand(program::kClearRegistryCommand));
    box = e2e::WaitForDialog(process.Id(), main.Handle(), "レジストリのクリア");
    ASSERT_TRUE(box);
    ASSERT_TRUE(e2e::PressButton(box, IDOK));
    EXPECT_FALSE(testing_support::FileExists(shortcut));
    EXPECT_EQ(Difference(), "");
    EXPECT_EQ(EndByCommand(program::kExitCommand), DWORD{program::kExitCommand});
    EXPECT_EQ(Difference(), "");
}

}  // namespace
