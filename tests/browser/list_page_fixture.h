// A list page in a small modeless sheet, with an application context whose
// catalogue holds the fixture plug-ins (fx_image.spi, fx_archive.spi) and
// the fixture codec library; for the tests that open archives, folders and
// rows through the page.
//
//   class MyTest : public ListPageTest {};
//   TEST_F(MyTest, ...) { EXPECT_EQ(Page().OpenFolder(files.Path().c_str()), 0); ... }
//
// Each test starts without the program's registry keys, in a current
// directory that holds only the fixture plug-ins, with message boxes
// captured (`boxes`), and with a folder `files` for its own files.
#pragma once

#include "fixture_archive.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app_context.h"
#include "prop_list.h"
#include "property_sheet.h"
#include "registry_keys.h"
#include "test_support.h"

namespace browser_testing {

class ListPageSheet : public tk::CPropertySheetImpl<ListPageSheet> {
public:
    explicit ListPageSheet(core::AppContext* context) : page(context) { AddPage(page); }
    static tk::MessageMap<ListPageSheet> GetMessageMap() { return {}; }

    CPropList page;
};

class ListPageTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    CPropList& Page() { return sheet->page; }
    tk::CListViewCtrl& List() { return sheet->page.List(); }
    core::AppContext& Context() { return *context; }

    // The main window's title, as the page set it.
    std::string Title() const;
    // The cells of one column, row by row.
    std::vector<std::string> Column(int column = 0);
    // The row's index in the system small-icon list.
    int Icon(int row);
    // The row whose text is name (letter case ignored), or -1.
    int FindRow(const std::string& name);
    // Makes row the only selected row.
    void SelectOnly(int row);
    // Delivers WM_DROPFILES with these names, in a drop block as the shell
    // builds it (ANSI names).
    void Drop(const std::vector<std::string>& names);
    // Backspace in the list, as the user presses it.
    void PressBackspace();
    // The files named fileName in the folders of the work folder, where
    // the page keeps its copies of entries, each in a folder of its own.
    std::vector<std::string> WorkCopiesNamed(const std::string& fileName);
    // Handles the messages waiting for this thread's windows.
    static void Pump();

    // An archive of the fixture format: entries of name (up to 63 bytes,
    // "folder\\name" allowed) and bytes.
    using Entry = testing_support::FixtureEntry;
    static std::string FixtureArchive(const std::vector<Entry>& entries, uint32_t options = 0) {
        return testing_support::FixtureArchive(entries, options);
    }

    // A picture of the fixture format, width x height, all grey; without
    // its pixels the image plug-in accepts it and fails on it (broken
    // data).
    static std::string FixturePicture(uint16_t width, uint16_t height, bool withPixels = true);

    // Writes a shortcut file (IShellLinkA, saved through IPersistFile) to
    // target; false when the shell cannot make one.
    static bool MakeShortcut(const std::string& shortcut, const std::string& target);
    // Waits up to ten seconds for a file to appear with these bytes: the
    // program that writes it may not have finished when it first appears.
    static bool WaitForFile(const std::string& path, const std::string& bytes);

    // The codec library the context binds: the fixture's stand-in, which
    // writes nothing, unless a test's constructor names another.
    std::string codecLibrary = testing_support::FixturePath("fx_codec.dll");

    testing_support::ScopedRegistryKey maker{TW_REG_MAKER_KEY};
    testing_support::TempFolder plugins;
    testing_support::TempFolder files;
    testing_support::CapturedMessageBoxes boxes;
    std::unique_ptr<testing_support::ScopedCurrentDirectory> cd;
    std::unique_ptr<core::AppContext> context;
    std::unique_ptr<ListPageSheet> sheet;

private:
    bool oleInitialised_ = false;
};

// Registers a file extension whose default verb copies the opened file to
// the same name with ".opened" appended, so a test sees that a file was
// handed to the system, and which one. Removed when the object goes. The
// keys go below HKEY_CLASSES_ROOT of the test prefix: Wine's shell does not
// read the current user's classes.
class ScopedOpenMarker {
public:
    explicit ScopedOpenMarker(const std::string& extension);  // ".twopen"
    ~ScopedOpenMarker();
    ScopedOpenMarker(const ScopedOpenMarker&) = delete;
    ScopedOpenMarker& operator=(const ScopedOpenMarker&) = delete;

private:
    std::string extension_;
    std::string type_;
};

}  // namespace browser_testing
