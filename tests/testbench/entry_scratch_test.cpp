// GetFile to a file writes into a scratch folder of the test bench's own: a
// link the plug-in leaves there (here a folder seen as one) is neither read
// through nor emptied.
#include <gtest/gtest.h>

#include <string>

#include "entry_modes.h"
#include "entry_table.h"
#include "file_tree.h"
#include "fixture_archive.h"
#include "mapped_file.h"
#include "plugin_module.h"
#include "test_support.h"
#include "unique_handle.h"

namespace {

using testing_support::ReadFile;

TEST(EntryScratchFolder, NothingIsReadOrRemovedThroughALinkInIt) {
    testing_support::TempFolder folder;
    core::PluginModule module(testing_support::FixturePath("fx_archive_faulty.spi"));
    ASSERT_EQ(module.Load(), susie::kTypeArchive);
    const std::string path = folder.Write("test.fx", testing_support::FixtureArchive({{"linked.txt", "through"}}));
    HLOCAL received = nullptr;
    ASSERT_EQ(module.GetArchiveInfo(path.c_str(), 0, 0, &received), 0);
    base::UniqueLocal table(received);
    const susie::FileEntryRecord record = core::EntryTableView(table.get())[0];
    core::MappedFile image;
    ASSERT_TRUE(image.OpenImage(path.c_str()));
    const checks::ArchiveInputs inputs{path, image.Data(), static_cast<uint32_t>(image.Length())};

    for (unsigned flag : {0u, unsigned{susie::kInputMemory}}) {
        SCOPED_TRACE(flag);
        testing_support::ScopedFoldersSeenAsLinks links;
        const checks::EntryFetch fetch = checks::FetchEntry(module, inputs, record, flag);
        EXPECT_EQ(fetch.problem, checks::EntryFetch::kNotOneFile);
        EXPECT_EQ(fetch.count, 0u);
        ASSERT_FALSE(links.Met().empty());
        const std::string link = links.Met().back();
        EXPECT_EQ(ReadFile(link + "\\linked.txt"), "through");
        testing_support::RemoveTree(link.substr(0, link.rfind('\\')));  // the scratch folder that could not go
    }
}

}  // namespace
