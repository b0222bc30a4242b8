/*
 * Checks the life of a PluginModule: loading and binding a fixture DLL, calling it, releasing it,
 * moving it and pointing it at another file. Load answers the plug-in's type, or 0 when the file
 * cannot be used, and that type decides which later calls reach the DLL. Calls that have nothing
 * bound behind them must still return a defined answer.
 */
#include <gtest/gtest.h>

#include "plugin_module.h"
#include "test_support.h"

using testing_support::FixturePath;

namespace {

TEST(PluginModule, LoadBindsByTypeAndRefusesIncompletePlugins) {
    struct Case {
        const char* fixture;
        uint32_t type;
    };
    // A type of 0 stands for refusal, whether the file is missing, lacks a required export or has
    // a type not handled. fx_codec.dll shows that the extension plays no part in loading.
    const Case cases[] = {
        {"fx_image.spi", susie::kTypeImage},
        {"fx_image_nopreview.spi", susie::kTypeImage},  // GetPreview is optional
        {"fx_archive.spi", susie::kTypeArchive},
        {"fx_archive_nofileinfo.spi", 0},  // GetFileInfo is required
        {"fx_no_issupported.spi", 0},
        {"fx_no_plugininfo.spi", 0},
        {"fx_other_type.spi", 0},
        {"fx_codec.dll", susie::kTypeImage},
        {"no_such_plugin.spi", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        core::PluginModule module(FixturePath(c.fixture));
        EXPECT_EQ(module.Load(), c.type);
        EXPECT_EQ(module.IsLoaded(), c.type != 0);
        // Release also answers true for the cases where Load failed and nothing is held.
        EXPECT_TRUE(module.Release());
        EXPECT_FALSE(module.IsLoaded());
    }
}

TEST(PluginModule, CallsOfAnotherTypeOrAMissingExportAnswerNotImplemented) {
    core::PluginModule image(FixturePath("fx_image_nopreview.spi"));
    ASSERT_EQ(image.Load(), susie::kTypeImage);
    HLOCAL info = nullptr, bits = nullptr;
    // Here the type fits but the export is absent; in the next call the module is of the wrong
    // type. Both give -1.
    EXPECT_EQ(image.GetPreview("x", 0, 0, &info, &bits, nullptr, 0), -1);
    EXPECT_EQ(image.GetArchiveInfo("x", 0, 0, &info), -1);
    EXPECT_FALSE(image.HasConfigurationDlg());
    EXPECT_EQ(image.ConfigurationDlg(nullptr, 1), -1);

    core::PluginModule configurable(FixturePath("fx_image_config.spi"));
    ASSERT_NE(configurable.Load(), 0u);
    EXPECT_TRUE(configurable.HasConfigurationDlg());
    EXPECT_EQ(configurable.ConfigurationDlg(nullptr, 1), 0);

    // Load is deliberately not called on this one.
    core::PluginModule released(FixturePath("fx_image.spi"));
    EXPECT_EQ(released.IsSupported("x", "FXIMG"), 0);  // nothing bound: declines
}

TEST(PluginModule, InfoTextStaysInsideTheBufferWhateverThePluginClaims) {
    core::PluginModule careless(FixturePath("fx_bad_info.spi"));
    ASSERT_EQ(careless.Load(), susie::kTypeImage);  // "00INXXXX": the first four bytes count
    // The result has exactly the 30 bytes asked for, however long the plug-in says its text is.
    std::string text = careless.InfoText(1, 30);
    EXPECT_EQ(text.size(), 30u);
    EXPECT_EQ(text.substr(0, 24), "Tarnwick fixture plug-in");

    core::PluginModule tidy(FixturePath("fx_image.spi"));
    ASSERT_NE(tidy.Load(), 0u);
    EXPECT_EQ(tidy.InfoText(2, 64), "*.fx");
    EXPECT_EQ(tidy.InfoText(4, 64), "");  // no such item
}

TEST(PluginModule, MovingHandsOverTheModuleAndRebindSwitchesFiles) {
    core::PluginModule first(FixturePath("fx_image.spi"));
    ASSERT_NE(first.Load(), 0u);
    // The moved-from object stays usable: it reports itself unloaded and declines, while the new
    // owner accepts the same header.
    core::PluginModule second(std::move(first));
    EXPECT_FALSE(first.IsLoaded());
    EXPECT_EQ(first.IsSupported("x", "FXIMG"), 0);
    EXPECT_TRUE(second.IsLoaded());
    EXPECT_NE(second.IsSupported("x", "FXIMG\0"), 0);

    EXPECT_EQ(second.Rebind(FixturePath("fx_archive.spi")), susie::kTypeArchive);
    EXPECT_EQ(second.Path(), FixturePath("fx_archive.spi"));
    // A failed Rebind does not fall back to the archive plug-in bound before; the module ends up
    // unloaded.
    EXPECT_EQ(second.Rebind(FixturePath("missing.spi")), 0u);
    EXPECT_FALSE(second.IsLoaded());
}

}  // namespace
