// The plug-in loader of these tests: each name gets its own plug-in.
#include <gtest/gtest.h>

#include <string>

#include "plugin_test_support.h"

namespace ziptest {
namespace {

// Number 1 asks for the plug-in's description. A plug-in without the entry point gives an empty
// string.
std::string Description(const ArchivePlugin& plugin) {
    char text[256] = {};
    if (plugin.getPluginInfo) plugin.getPluginInfo(1, text, sizeof text);
    return text;
}

// Two plug-ins are held at once, so a loader that kept one shared record would fail here.
TEST(ArchivePluginLoad, EachFileNameGivesThatPlugin) {
    const ArchivePlugin& zip = ArchivePlugin::Load("axzip.spi");
    const ArchivePlugin& fixture = ArchivePlugin::Load("fixtures\\fx_archive.spi");
    ASSERT_NE(zip.module, nullptr);
    ASSERT_NE(fixture.module, nullptr);
    EXPECT_NE(fixture.module, zip.module);
    EXPECT_EQ(Description(fixture), "Tarnwick fixture plug-in");
    EXPECT_NE(Description(zip), "Tarnwick fixture plug-in");
    // The same address shows that the second call returned the stored record.
    EXPECT_EQ(&ArchivePlugin::Load("axzip.spi"), &zip);
    EXPECT_EQ(ArchivePlugin::Load("fixtures\\no such plug-in.spi").module, nullptr);
}

}  // namespace
}  // namespace ziptest
