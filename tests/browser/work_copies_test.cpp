// Work copies go with the folder made for each, and with whatever another
// program put beside them there, but never through a link.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file_tree.h"
#include "test_support.h"
#include "work_copies.h"

using testing_support::FilesBelow;
using testing_support::ScopedFoldersSeenAsLinks;
using testing_support::TempFolder;

namespace {

TEST(WorkCopies, ACopyGoesWithAllBesideItButWhatALinkPointsAt) {
    TempFolder work;
    const std::string workFolder = work.Path() + "\\";
    ScopedFoldersSeenAsLinks links;
    browser::WorkCopies copies;
    const std::string removed = copies.Make(workFolder.c_str(), "inner.zip", "abc", 3);
    const std::string kept = copies.Make(workFolder.c_str(), "kept.zip", "", 0);
    ASSERT_EQ(removed, workFolder + "~1\\inner.zip");
    ASSERT_EQ(kept, workFolder + "~2\\kept.zip");
    // What the program the copy was handed to left beside it.
    work.Write("~1\\notes.txt", "n");
    work.MakeFolder("~1\\cache");
    work.Write("~1\\cache\\page.dat", "p");
    work.MakeFolder("~1\\link");
    work.Write("~1\\link\\precious.txt", "p");

    copies.RemoveAllBut({kept});
    EXPECT_EQ(FilesBelow(work.Path()), (std::vector<std::string>{"~1\\link\\precious.txt", "~2\\kept.zip"}));
    EXPECT_EQ(copies.Paths(), std::vector<std::string>{kept});
    copies.Remove(kept);
    EXPECT_EQ(FilesBelow(work.Path()), std::vector<std::string>{"~1\\link\\precious.txt"});
}

}  // namespace
