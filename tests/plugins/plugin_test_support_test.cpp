// The plug-in loader of these tests: each name gets its own plug-in.
#include <gtest/gtest.h>

#include <string>

#include "plugin_test_support.h"

namespace ziptest {
namespace {

std::string Description(const ArchivePlugin& plugin) {
    // The buffer starts zeroed, so a plug-in that did not load, whose entry points stay null, is
    // described by an empty string.
    char text[256] = {};
    if (plugin.getPluginInfo) plugin.getPluginInfo(1, text, sizeof text);
    return text;
}

TEST(ArchivePluginLoad, EachFileNameGivesThatPlugin) {
    const ArchivePlugin& zip = ArchivePlugin::Load(OfThisKind("axzip"));
    const ArchivePlugin& fixture = ArchivePlugin::Load("fixtures\\" + OfThisKind("fx_archive"));
    ASSERT_NE(zip.module, nullptr);
    ASSERT_NE(fixture.module, nullptr);
    EXPECT_NE(fixture.module, zip.module);
    EXPECT_EQ(Description(fixture), "Tarnwick fixture plug-in");
    EXPECT_NE(Description(zip), "Tarnwick fixture plug-in");
    // The addresses are compared, not the contents: asking for a name again must hand back the
    // very object the first call gave, not a second load.
    EXPECT_EQ(&ArchivePlugin::Load(OfThisKind("axzip")), &zip);
    EXPECT_EQ(ArchivePlugin::Load("fixtures\\" + OfThisKind("no such plug-in")).module, nullptr);
}

}  // namespace
}  // namespace ziptest
