// The memory image of a file, as the plug-ins' memory input takes it.
#include <gtest/gtest.h>

#include <string>

#include "mapped_file.h"
#include "test_support.h"

namespace {

using testing_support::TempFolder;

TEST(MappedFile, GivesTheWholeFileAndRefusesAnEmptyOne) {
    TempFolder temp;
    core::MappedFile image;
    ASSERT_TRUE(image.OpenImage(temp.Write("a.bin", std::string("ab\0cd", 5)).c_str()));
    EXPECT_EQ(std::string(image.Data(), image.Length()), std::string("ab\0cd", 5));
    image.Close();
    EXPECT_EQ(image.Data(), nullptr);

    EXPECT_FALSE(image.OpenImage(temp.Write("empty.bin", "").c_str()));
    EXPECT_FALSE(image.OpenImage((temp / "missing.bin").c_str()));
    EXPECT_EQ(image.Data(), nullptr);
}

}  // namespace
