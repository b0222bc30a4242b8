#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <memory>
#include <string>

#include "app_context.h"
#include "fixture_format.h"
#include "plugin_calls.h"
#include "registry_keys.h"
#include "test_support.h"

using testing_support::CapturedMessageBoxes;
using testing_support::FixturePath;
using testing_support::ScopedCurrentDirectory;
using testing_support::ScopedRegistryKey;
using testing_support::TempFolder;

namespace {

core::AppContext* g_context = nullptr;
bool g_reloaded = false;

// Stands for the settings page's "リロード" button, pressed while the
// plug-in's own dialog lets the program's messages through.
LRESULT CALLBACK ReloadOnRequest(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP) {
        g_context->Reload();
        g_reloaded = true;
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

std::string ArchiveFile() {
    fixture::ArchiveHeader header = {};
    std::memcpy(header.magic, fixture::kArchiveMagic, 6);
    return std::string(reinterpret_cast<const char*>(&header), sizeof header);
}

// The plug-in pumps messages inside GetArchiveInfo; the reload that
// arrives then must not unload it under its own call, in either mode.
class ReloadDuringACall : public ::testing::TestWithParam<bool> {};

TEST_P(ReloadDuringACall, IsRefusedWithAMessageAndWorksAfterTheCall) {
    testing_support::ScopedPluginsInProcess mode(GetParam());
    ScopedRegistryKey maker{TW_REG_MAKER_KEY};
    TempFolder start;
    start.AddFixture("fx_archive_pumps.spi");
    const std::string archive = start.Write("a.fxa", ArchiveFile());
    ScopedCurrentDirectory cd(start.Path());
    CapturedMessageBoxes boxes;

    auto context = std::make_unique<core::AppContext>(FixturePath("fx_codec.dll").c_str());
    context->SetRegistryCleared();
    g_context = context.get();
    g_reloaded = false;
    auto pumping = [&]() -> core::PluginModule* {
        for (core::PluginEntry& entry : context->Catalogue()) {
            if (entry.Path().find("fx_archive_pumps.spi") != std::string::npos) return &entry.Module();
        }
        return nullptr;
    };
    ASSERT_TRUE(pumping());
    const size_t count = context->Catalogue().Count();
    core::PluginModule& plugin = *pumping();
    ASSERT_EQ(plugin.Load(), susie::kTypeArchive);

    HWND window = CreateWindowA("STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_TRUE(window);
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ReloadOnRequest));
    PostMessageA(window, WM_APP, 0, 0);

    HLOCAL table = nullptr;
    EXPECT_EQ(plugin.GetArchiveInfo(archive.c_str(), 0, 0, &table), 0);
    EXPECT_NE(table, nullptr);
    LocalFree(table);

    if (GetParam()) {
        // In the program's own process the plug-in's pump reached the
        // window: the reload came in the middle of the call, and was refused.
        EXPECT_TRUE(g_reloaded);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].caption, "リロード");
        EXPECT_TRUE(plugin.IsLoaded());
        EXPECT_EQ(context->Catalogue().Count(), count);
    }
    // Afterwards (or, with the host, only now) a reload goes through.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    EXPECT_TRUE(g_reloaded);
    boxes.Clear();
    EXPECT_TRUE(context->Reload());
    EXPECT_TRUE(boxes.Boxes().empty());
    ASSERT_TRUE(pumping());
    EXPECT_FALSE(pumping()->IsLoaded());

    DestroyWindow(window);
    context.reset();
    g_context = nullptr;
}

INSTANTIATE_TEST_SUITE_P(InProcessAndHosted, ReloadDuringACall, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "InProcess" : "Hosted"; });

}  // namespace
