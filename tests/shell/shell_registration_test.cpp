// "送る" and the file types in the user's shell: made only as asked, and
// taken away again so that the registry is as it was, keys that were there
// before and whatever other programs added meanwhile included.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "registry_clear.h"
#include "registry_keys.h"
#include "registry_tree.h"
#include "shell_registration.h"
#include "test_support.h"

namespace {

using testing_support::ReadRegistryTree;
using testing_support::RegistryTreeDifference;
using Extensions = std::vector<std::wstring>;

// Taken below HKEY_CURRENT_USER throughout, so the tests change the user's own classes and not
// those of the machine.
constexpr wchar_t kClasses[] = L"Software\\Classes";
const std::wstring kProgram = L"C:\\Program Files\\タルンウィック\\tarnwick.exe";
// Program and argument are each in quotes, since both paths may contain spaces, as "Program Files"
// does.
const std::wstring kCommand = L"\"" + kProgram + L"\" \"%1\"";

// Extensions no other program here has.
const Extensions kExtensions = {L".twtesta", L".twtestb", L".twtestc"};

// The results are ignored, because a key that is not there is the usual case when Clean runs. The
// name must not be empty: the path would then point at the whole of Classes.
void DeleteClassKey(const std::wstring& name) {
    RegDeleteTreeW(HKEY_CURRENT_USER, (std::wstring(kClasses) + L"\\" + name).c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, (std::wstring(kClasses) + L"\\" + name).c_str());
}

// Creates the key when it is missing; a null name means the key's default value. The size is in
// bytes and includes the terminating null, so an empty string is stored with 2 bytes.
bool SetClassValue(const std::wstring& key, const wchar_t* name, const std::wstring& value, DWORD type = REG_SZ) {
    return RegSetKeyValueW(HKEY_CURRENT_USER, (std::wstring(kClasses) + L"\\" + key).c_str(), name, type,
                           value.c_str(), static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

// Asks only whether the value exists, without fetching it. Any type is accepted, since the entries
// of OpenWithProgids may be REG_NONE.
bool HasClassValue(const std::wstring& key, const wchar_t* name) {
    return RegGetValueW(HKEY_CURRENT_USER, (std::wstring(kClasses) + L"\\" + key).c_str(), name, RRF_RT_ANY, nullptr,
                        nullptr, nullptr) == ERROR_SUCCESS;
}

// Gives an empty string for a missing value, for one that is not REG_SZ and for one that does not
// fit into the buffer, so it cannot tell these from a value that is empty.
std::wstring ClassString(const std::wstring& key, const wchar_t* name) {
    wchar_t value[1024] = {};
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, (std::wstring(kClasses) + L"\\" + key).c_str(), name, RRF_RT_REG_SZ, nullptr,
                     value, &size) != ERROR_SUCCESS)
        return {};
    return value;
}

class ShellRegistration : public ::testing::Test {
protected:
    void SetUp() override {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // First of all, in case an earlier run was broken off and left its keys behind.
        Clean();
        // Another program's type for the first extension, with a list of
        // its own; an empty key for the second; nothing for the third.
        ASSERT_TRUE(SetClassValue(L".twtesta", nullptr, L"Other.File"));
        ASSERT_TRUE(SetClassValue(L".twtesta\\OpenWithProgids", L"Other.File", L"", REG_NONE));
        HKEY empty = nullptr;
        // SetClassValue would leave a value in the key. This one has to be empty, to show that a
        // key that was there before is kept even with nothing in it.
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (std::wstring(kClasses) + L"\\.twtestb").c_str(), 0, nullptr, 0,
                                  KEY_READ, nullptr, &empty, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(empty);
        // Taken last, so that the keys set up above belong to the state that must come back.
        before = ReadRegistryTree(HKEY_CURRENT_USER, kClasses);
    }
    void TearDown() override {
        Clean();
        CoUninitialize();
    }
    // The list has to name every key below Classes that a test here can create, .twtestd included,
    // which only one test adds. One left out would stay in the user's registry.
    void Clean() {
        for (const wchar_t* key : {L".twtesta", L".twtestb", L".twtestc", L".twtestd", shell::kProgramClass})
            DeleteClassKey(key);
    }
    // Compares the whole of Classes and not only the test's keys, so that a stray key anywhere
    // below it shows as a difference.
    void ExpectAsBefore() {
        EXPECT_EQ(RegistryTreeDifference(before, ReadRegistryTree(HKEY_CURRENT_USER, kClasses)), "");
    }

    testing_support::RegistryTree before;
};

TEST_F(ShellRegistration, FileTypesAddTheProgramBesideWhatIsThereAndGoWithoutATrace) {
    EXPECT_FALSE(shell::AreFileTypesRegistered());
    ASSERT_TRUE(shell::RegisterFileTypes(kExtensions, kProgram));
    EXPECT_TRUE(shell::AreFileTypesRegistered());
    EXPECT_EQ(ClassString(shell::kProgramClass + std::wstring(L"\\shell\\open\\command"), nullptr), kCommand);
    for (const std::wstring& extension : kExtensions) {
        EXPECT_TRUE(HasClassValue(extension + L"\\OpenWithProgids", shell::kProgramClass));
    }
    // Nothing taken from the program that has the type now.
    EXPECT_EQ(ClassString(L".twtesta", nullptr), L"Other.File");
    EXPECT_TRUE(HasClassValue(L".twtesta\\OpenWithProgids", L"Other.File"));

    // Again, with the type of a plug-in added since.
    ASSERT_TRUE(shell::RegisterFileTypes({L".twtesta", L".twtestd"}, kProgram));
    EXPECT_TRUE(HasClassValue(L".twtestd\\OpenWithProgids", shell::kProgramClass));

    // No list of extensions is given. The second registration named only .twtesta and .twtestd,
    // yet what the first one added to .twtestb and .twtestc has to go too.
    ASSERT_TRUE(shell::UnregisterFileTypes());
    EXPECT_FALSE(shell::AreFileTypesRegistered());
    ExpectAsBefore();
    EXPECT_TRUE(shell::UnregisterFileTypes());  // nothing to take away is no failure
}

// The registration created .twtestc, so it would normally be removed as a whole. The foreign entry
// written into it afterwards must keep the key alive, while the program's own entry goes.
TEST_F(ShellRegistration, KeysAnotherProgramWroteIntoMeanwhileStay) {
    ASSERT_TRUE(shell::RegisterFileTypes(kExtensions, kProgram));
    ASSERT_TRUE(SetClassValue(L".twtestc\\OpenWithProgids", L"Late.File", L"", REG_NONE));
    ASSERT_TRUE(shell::UnregisterFileTypes());
    EXPECT_TRUE(HasClassValue(L".twtestc\\OpenWithProgids", L"Late.File"));
    EXPECT_FALSE(HasClassValue(L".twtestc\\OpenWithProgids", shell::kProgramClass));
    // The key was not there at the snapshot, so the test removes it before comparing.
    DeleteClassKey(L".twtestc");
    ExpectAsBefore();
}

TEST(ShellRegistrationExtensions, OnlyPlainExtensionsOfThePatternsAndNoProgramsOrShortcuts) {
    const std::vector<std::string> patterns = {
        "*.zip;*.LZH", " *.jpg ; *.jpeg", "*.*", "*.exe;*.lnk;*.Bat", "*.a\\b", "*.tar.gz", "a.zip", "*.", "*.jpg",
        "*.x_y-z+", "*.\x95\x5C",  // "表": no key name of ours
        "*.abcdefghijklmnopqrstuvwxyzabcdefg"};
    // The result is in lower case, in the order of the patterns and without repeats: "*.jpg" comes
    // twice and counts once. Spaces round a pattern are dropped. "*.Bat" is refused whatever its
    // case, "*.tar.gz" for its second dot, "a.zip" because it does not start with "*.", and the
    // last pattern has 33 letters.
    EXPECT_EQ(shell::RegistrableExtensions(patterns), (Extensions{L".zip", L".lzh", L".jpg", L".jpeg", L".x_y-z+"}));
}

TEST(ShellSendTo, TheShortcutLeadsToTheProgramAndOnlyItsOwnIsRemoved) {
    // COM is needed for the shortcuts; the block below ends before it is closed again.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        testing_support::TempFolder sendTo;
        std::wstring folder(sendTo.Path().begin(), sendTo.Path().end());
        const std::wstring program = shell::ProgramFile();
        EXPECT_FALSE(shell::HasSendToShortcut(folder, program));
        ASSERT_TRUE(shell::AddSendToShortcut(folder, program));
        EXPECT_TRUE(shell::HasSendToShortcut(folder, program));
        EXPECT_TRUE(testing_support::FileExists(sendTo / "Tarnwick.lnk"));
        ASSERT_TRUE(shell::RemoveSendToShortcut(folder, program));
        EXPECT_FALSE(testing_support::FileExists(sendTo / "Tarnwick.lnk"));

        // Another copy's shortcut of the same name is that copy's to remove.
        const std::wstring other = folder + L"\\other\\tarnwick.exe";
        // Both copies use the same file name, so only the target inside the shortcut tells whose
        // it is. The other program need not exist for this.
        ASSERT_TRUE(shell::AddSendToShortcut(folder, other));
        EXPECT_FALSE(shell::HasSendToShortcut(folder, program));
        // True although the file stays: having no shortcut of its own to remove is no failure.
        EXPECT_TRUE(shell::RemoveSendToShortcut(folder, program));
        EXPECT_TRUE(testing_support::FileExists(sendTo / "Tarnwick.lnk"));
    }
    CoUninitialize();
}

}  // namespace
