// The frame of the tests that run an operation's logic without its dialog:
// a context with chosen plug-ins and codec library, the output settings
// pointing into a scratch folder, archives opened as the list page opens
// them, the selections the list page would take, the message boxes caught,
// and a progress that records its items.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app_context.h"
#include "plugin_selection.h"
#include "progress.h"
#include "selection.h"
#include "registry_keys.h"
#include "test_support.h"

// Counts items like the dialog; stops after `stopAfter` of them.
struct RecordingProgress : operations::Progress {
    bool Step(const char* text, int n) override {
        if (n != kCountItem) return true;
        if (stopAfter >= 0 && static_cast<int>(items.size()) >= stopAfter) return false;
        items.push_back(text ? text : "");
        return true;
    }
    std::vector<std::string> items;
    int stopAfter = -1;
};

class OperationCase : public ::testing::Test {
protected:
    // A context whose plug-ins are these fixtures and whose codec library
    // is codecPath; the output goes to files\out.
    void Start(const std::vector<std::string>& fixtures, const std::string& codecPath) {
        for (const std::string& fixture : fixtures) plugins.AddFixture(fixture);
        cd = std::make_unique<testing_support::ScopedCurrentDirectory>(plugins.Path());
        context = std::make_unique<core::AppContext>(codecPath.c_str());
        context->Settings().OutPathType = 2;
        context->Settings().OutPath = files / "out";
    }
    void TearDown() override {
        context.reset();
        cd.reset();
    }

    // Opens an archive the way the list page does: the table from file input.
    void Open(const std::string& path) {
        core::PluginModule* plugin = core::SelectForFile(context->Catalogue(), path.c_str(), 0);
        ASSERT_TRUE(plugin);
        HLOCAL table = nullptr;
        ASSERT_EQ(plugin->GetArchiveInfo(path.c_str(), 0, 0, &table), 0);
        context->SetEntryTable(table);
        context->SetCurrentPath(path.c_str());
    }

    // The selection of these records of the open archive, or of these
    // files of the shown folder, as the list page takes it.
    core::Selection Entries(const std::vector<size_t>& indices) const {
        core::Selection selection = Shown();
        selection.archiveView = true;
        selection.indices = indices;
        return selection;
    }
    core::Selection Files(const std::vector<std::string>& paths) const {
        core::Selection selection = Shown();
        selection.paths = paths;
        return selection;
    }

    // The texts of the boxes shown with this caption.
    std::vector<std::string> BoxesCaptioned(const std::string& caption) const {
        std::vector<std::string> texts;
        for (const auto& box : boxes.Boxes()) {
            if (box.caption == caption) texts.push_back(box.text);
        }
        return texts;
    }

    using Names = std::vector<std::string>;

    testing_support::ScopedRegistryKey maker{TW_REG_MAKER_KEY};
    testing_support::CapturedMessageBoxes boxes;
    testing_support::TempFolder plugins;
    testing_support::TempFolder files;
    std::unique_ptr<testing_support::ScopedCurrentDirectory> cd;
    std::unique_ptr<core::AppContext> context;
    RecordingProgress progress;

private:
    core::Selection Shown() const {
        core::Selection selection;
        selection.location = context->CurrentPath();
        selection.sourceFile = context->SourceFile();
        return selection;
    }
};
