#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <functional>
#include <string>
#include <atomic>
#include <thread>
#include <vector>

#include "hostile_files.h"
#include "plugin_calls.h"
#include "plugin_failure.h"
#include "plugin_host.h"
#include "plugin_module.h"
#include "shared_images.h"
#include "skip_progress.h"
#include "unique_handle.h"
#include "test_support.h"

using testing_support::CapturedMessageBoxes;
using testing_support::FixturePath;
using testing_support::TempFolder;

namespace {

// Each test starts with a host of its own and copies its plug-ins to a
// folder of its own: a plug-in that failed stays failed for the run, by path.
class HostedPlugins : public ::testing::Test {
protected:
    void SetUp() override { core::PluginHost::Instance().Stop(); }
    // Some tests shorten the limit, which is not tied to any one module; putting it back here
    // keeps it from reaching later tests, even when an ASSERT ended the test early.
    void TearDown() override { core::SetPluginTimeLimit(30000); }

    std::string Plugin(const std::string& fixture) { return plugins.AddFixture(fixture); }

    TempFolder plugins, files;
    CapturedMessageBoxes boxes;
};

// A plug-in that works is still served, by a host of its own.
void ExpectAWorkingPlugin(const std::string& path, const std::string& picture) {
    core::PluginModule good(path);
    // ASSERT leaves only this helper; the calling test goes on, though marked as failed.
    ASSERT_EQ(good.Load(), susie::kTypeImage);
    // Both handles start as null because LocalFree accepts null: a failed call then shows up in
    // the checks and needs no cleanup path of its own.
    HLOCAL info = nullptr, bits = nullptr;
    EXPECT_EQ(good.GetPicture(picture.c_str(), 0, 0, &info, &bits, core::SkipProgress, 0), 0);
    EXPECT_EQ(LocalSize(bits), 16u);  // two rows of two pixels, each row padded to eight bytes
    LocalFree(info);
    LocalFree(bits);
}

using Call = std::function<int(const core::PluginModule&, const std::string& picture, const std::string& archive)>;

// Keeps only the result code. The handles start as null, so freeing them is harmless when the call
// fails before setting them.
int GetPicture(const core::PluginModule& m, const std::string& picture, const std::string&) {
    HLOCAL info = nullptr, bits = nullptr;
    int result = m.GetPicture(picture.c_str(), 0, 0, &info, &bits, core::SkipProgress, 0);
    LocalFree(info);
    LocalFree(bits);
    return result;
}
int GetPictureInfo(const core::PluginModule& m, const std::string& picture, const std::string&) {
    susie::PictureInfoRecord info = {};
    return m.GetPictureInfo(picture.c_str(), 0, 0, &info);
}
int IsSupported(const core::PluginModule& m, const std::string&, const std::string&) {
    // The picture alone is only a header and a few pixels; the zeros let a plug-in read at least
    // 2048 bytes behind the pointer.
    std::string header = hostile_testing::Picture() + std::string(2048, '\0');
    return m.IsSupported("a.fx", header.data());
}
int GetArchiveInfo(const core::PluginModule& m, const std::string&, const std::string& archive) {
    HLOCAL table = nullptr;
    return m.GetArchiveInfo(archive.c_str(), 0, 0, &table);
}
int GetFile(const core::PluginModule& m, const std::string&, const std::string& archive) {
    HLOCAL bytes = nullptr;
    // The position is that of the first entry, which directly follows the archive header. With
    // kOutputMemory the destination argument carries the address of a handle, hence the cast.
    return m.GetFile(archive.c_str(), sizeof(fixture::ArchiveHeader), reinterpret_cast<char*>(&bytes),
                     susie::kOutputMemory, core::SkipProgress, 0);
}
int ConfigurationDlg(const core::PluginModule& m, const std::string&, const std::string&) {
    return m.ConfigurationDlg(nullptr, 1);
}
int Patterns(const core::PluginModule& m, const std::string&, const std::string&) {
    // The text is reduced to its length to fit Call; a failed call gives empty text and so 0, the
    // value the table expects.
    return static_cast<int>(m.InfoText(2, 64).size());
}

TEST_F(HostedPlugins, ACrashIsReportedOnceTheCallFailsAndTheNextCallGetsANewHost) {
    struct Case {
        const char* fixture;
        Call call;
        int failed;  // what the call returns
        const char* function;
        const char* exception;
    };
    const Case cases[] = {
        {"fx_hostile_av_picture.spi", GetPicture, susie::kInternalError, "GetPicture", "アクセス違反"},
        {"fx_hostile_stack_picture.spi", GetPicture, susie::kInternalError, "GetPicture", "スタックオーバーフロー"},
        {"fx_hostile_div_picture.spi", GetPicture, susie::kInternalError, "GetPicture", "0 による除算"},
        {"fx_hostile_garbage_picture.spi", GetPicture, susie::kInternalError, "GetPicture", "アクセス違反"},
        {"fx_hostile_av_pictureinfo.spi", GetPictureInfo, susie::kInternalError, "GetPictureInfo", "アクセス違反"},
        {"fx_hostile_av_issupported.spi", IsSupported, 0, "IsSupported", "アクセス違反"},
        {"fx_hostile_av_archive.spi", GetArchiveInfo, susie::kInternalError, "GetArchiveInfo", "アクセス違反"},
        {"fx_hostile_stack_archive.spi", GetArchiveInfo, susie::kInternalError, "GetArchiveInfo",
         "スタックオーバーフロー"},
        {"fx_hostile_av_file.spi", GetFile, susie::kInternalError, "GetFile", "アクセス違反"},
        {"fx_hostile_div_file.spi", GetFile, susie::kInternalError, "GetFile", "0 による除算"},
        {"fx_hostile_av_config.spi", ConfigurationDlg, 0, "ConfigurationDlg", "アクセス違反"},
        {"fx_hostile_av_patterns.spi", Patterns, 0, "GetPluginInfo", "アクセス違反"},
    };
    const std::string picture = files.Write("a.fx", hostile_testing::Picture());
    const std::string archive = files.Write("a.fxa", hostile_testing::Archive({{"a.txt", "abc"}}));
    const std::string good = Plugin("fx_image.spi");
    const std::string goodPicture = files.Write("good.fx", hostile_testing::Picture(fixture::kPictureMagic));
    // The 64-bit builds of the same plug-ins crash in the 64-bit host, under
    // its own guard, and say so alike.
    for (const char* kind : {".spi", ".sph"})
    for (const Case& c : cases) {
        const std::string fixture = hostile_testing::OfKind(c.fixture, kind);
        SCOPED_TRACE(fixture);
        boxes.Clear();
        const std::string path = Plugin(fixture);
        core::PluginModule hostile(path);
        ASSERT_NE(hostile.Load(), 0u);
        EXPECT_EQ(c.call(hostile, picture, archive), c.failed);

        ASSERT_EQ(boxes.Boxes().size(), 1u);
        const testing_support::ShownBox& box = boxes.Boxes()[0];
        EXPECT_EQ(box.caption, core::kPluginFailureCaption);
        EXPECT_NE(box.text.find(path), std::string::npos) << box.text;
        EXPECT_NE(box.text.find(c.function), std::string::npos) << box.text;
        // Wine (8) finds no room on a 64-bit main thread's overflowed stack
        // to report the overflow and ends the thread instead: the host's
        // other thread says so.
        const bool threadEnded = std::string(kind) == ".sph" &&
                                 box.text.find("呼び出し中のスレッドの終了") != std::string::npos &&
                                 std::string(c.exception) == "スタックオーバーフロー";
        EXPECT_TRUE(box.text.find(c.exception) != std::string::npos || threadEnded) << box.text;

        ExpectAWorkingPlugin(good, goodPicture);

        // Not asked again in this run: the call fails at once, and the
        // plug-in loads no more.
        EXPECT_EQ(c.call(hostile, picture, archive), c.failed);
        EXPECT_EQ(core::PluginModule(path).Load(), 0u);
        EXPECT_EQ(boxes.Boxes().size(), 1u);
    }
}

// Core shows nothing itself: a failure goes to whatever sink the program
// installed, and only a failure that somebody was told of stands for the
// internal error of its call. With no sink, nobody is told, and the result
// is the caller's to say.
TEST_F(HostedPlugins, AFailureGoesToTheInstalledSinkAndOnlyAToldOneStandsForItsResult) {
    struct Recorded : core::FailureSink {
        void PluginFailed(const core::PluginFailure& failure) override { plugins.push_back(failure); }
        void HostCannotStart(const core::HostFailure&) override { ++hosts; }
        void CodecMissing() override { ++codecs; }
        std::vector<core::PluginFailure> plugins;
        int hosts = 0, codecs = 0;
    } recorded;
    const std::string picture = files.Write("a.fx", hostile_testing::Picture());
    struct Case {
        bool sink;
        bool told;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.sink ? "a sink" : "no sink");
        boxes.Clear();
        recorded.plugins.clear();
        core::FailureSink* previous = core::SetFailureSink(c.sink ? &recorded : nullptr);
        const std::string path = plugins.AddFixture("fx_hostile_av_picture.spi", c.sink ? "told.spi" : "untold.spi");
        core::PluginModule hostile(path);
        ASSERT_NE(hostile.Load(), 0u);
        EXPECT_EQ(GetPicture(hostile, picture, ""), susie::kInternalError);
        const bool told = core::TakeReportedPluginFailure();
        core::SetFailureSink(previous);

        EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
        EXPECT_EQ(told, c.told);
        EXPECT_FALSE(core::TakeReportedPluginFailure()) << "taken once";
        ASSERT_EQ(recorded.plugins.size(), c.sink ? 1u : 0u);
        if (c.sink) {
            EXPECT_EQ(recorded.plugins[0].pluginPath, path);
            EXPECT_EQ(recorded.plugins[0].function, "GetPicture");
            EXPECT_NE(recorded.plugins[0].what.find("アクセス違反"), std::string::npos) << recorded.plugins[0].what;
        }
        // Off for the run either way.
        EXPECT_EQ(core::PluginModule(path).Load(), 0u);
    }
    EXPECT_EQ(recorded.hosts + recorded.codecs, 0);
}

// A plug-in whose call returned well leaves a thread behind that strikes
// while the host serves another plug-in (one slow to load and to decode,
// so that the strike falls inside its load or its first call), or after the
// host has gone idle. Only a plug-in the host can tell is to blame is
// blamed; the other plug-in loads and works.
TEST_F(HostedPlugins, OnlyThePluginToBlameIsBlamed) {
    struct Case {
        const char* left;  // the plug-in whose thread strikes
        bool slowFirst;    // the slow one is loaded before the other's call (its first call meets the strike)
        DWORD idle;        // how long the host is left alone after the call
        bool blamed;       // the plug-in that left the thread is reported
    };
    const Case cases[] = {
        // A crash in its own code: it is named, the slow one's load goes to
        // a fresh host.
        {"fx_hostile_late_crash.spi", false, 0, true},
        // A crash in the system's code or the heap locked: nobody can tell
        // whose, and the slow one was at its first steps; a fresh host tells.
        {"fx_hostile_late_system_crash.spi", false, 0, false},
        {"fx_hostile_late_system_crash.spi", true, 0, false},
        {"fx_hostile_late_heap_lock.spi", false, 0, false},
        // The host found ended before the next request: replaced, nobody told.
        {"fx_hostile_late_crash.spi", false, 1000, false},
    };
    core::SetPluginTimeLimit(1500);
    const std::string picture = files.Write("a.fx", hostile_testing::Picture());
    const std::string slowPicture = files.Write("slow.fx", hostile_testing::Picture(fixture::kPictureMagic));
    int copy = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.left) + (c.slowFirst ? " slow first" : "") + " idle " + std::to_string(c.idle));
        core::PluginHost::Instance().Stop();
        boxes.Clear();
        const std::string left = plugins.AddFixture(c.left, std::to_string(++copy) + c.left);
        const std::string slowPath = plugins.AddFixture("fx_image_slow.spi", std::to_string(copy) + "slow.spi");
        core::PluginModule leaving(left), slow(slowPath);
        if (c.slowFirst) {
            ASSERT_EQ(slow.Load(), susie::kTypeImage);
        }
        ASSERT_EQ(leaving.Load(), susie::kTypeImage);
        EXPECT_EQ(GetPicture(leaving, picture, ""), 0);
        Sleep(c.idle);
        if (!c.slowFirst) {
            ASSERT_EQ(slow.Load(), susie::kTypeImage);
        }
        EXPECT_EQ(GetPicture(slow, slowPicture, ""), 0);
        EXPECT_TRUE(slow.RunsInHost());
        EXPECT_EQ(core::PluginModule(slowPath).Load(), susie::kTypeImage) << "not taken for a broken one";

        if (c.blamed) {
            ASSERT_EQ(boxes.Boxes().size(), 1u);
            const std::string& text = boxes.Boxes()[0].text;
            EXPECT_NE(text.find(left), std::string::npos) << text;
            EXPECT_NE(text.find("GetPicture の後に残したスレッド"), std::string::npos) << text;
            EXPECT_NE(text.find("アクセス違反"), std::string::npos) << text;
            EXPECT_EQ(core::PluginModule(left).Load(), 0u);
        } else {
            EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
        }
    }
}

TEST_F(HostedPlugins, AfterAPluginReturnedAnErrorOnlyItsOwnCallsStayInThatHost) {
    // As a plug-in that wrote past its block and then said the data was
    // broken: what it left in its host is no other plug-in's to meet.
    core::PluginModule failing(Plugin("fx_image.spi")), other(Plugin("fx_archive.spi"));
    ASSERT_EQ(failing.Load(), susie::kTypeImage);
    ASSERT_EQ(other.Load(), susie::kTypeArchive);
    const std::string notAPicture = files.Write("not.fx", "FXIMG?? but not quite");
    const std::string archive = files.Write("a.fxa", hostile_testing::Archive({{"a.txt", "abc"}}, 0, fixture::kArchiveMagic));
    core::PluginHost& host = core::PluginHost::Instance();

    EXPECT_EQ(GetArchiveInfo(other, "", archive), 0);
    const uint32_t before = host.Generation();
    EXPECT_NE(GetPicture(failing, notAPicture, ""), 0);
    EXPECT_EQ(GetPicture(failing, notAPicture, ""), susie::kUnsupportedFormat);
    EXPECT_EQ(host.Generation(), before) << "its own calls stay";
    EXPECT_EQ(GetArchiveInfo(other, "", archive), 0);
    const uint32_t after = host.Generation();
    EXPECT_NE(after, before) << "another plug-in's call went to a fresh host";
    // "Not implemented" is no error that leaves anything behind.
    core::PluginModule noPreview(Plugin("fx_image_nopreview.spi"));
    ASSERT_EQ(noPreview.Load(), susie::kTypeImage);
    HLOCAL info = nullptr, bits = nullptr;
    const std::string picture = files.Write("good.fx", hostile_testing::Picture(fixture::kPictureMagic));
    EXPECT_EQ(noPreview.GetPreview(picture.c_str(), 0, 0, &info, &bits, core::SkipProgress, 0),
              susie::kNotImplemented);
    EXPECT_EQ(GetArchiveInfo(other, "", archive), 0);
    EXPECT_EQ(host.Generation(), after);
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(HostedPlugins, APluginThatCrashesWhileLoadingIsLeftOut) {
    const std::string path = Plugin("fx_hostile_av_load.spi");
    EXPECT_EQ(core::PluginModule(path).Load(), 0u);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    // Loading asks the plug-in for its information, so a crash there is reported under that
    // function's name.
    EXPECT_NE(boxes.Boxes()[0].text.find("GetPluginInfo"), std::string::npos) << boxes.Boxes()[0].text;
    // The second attempt must fail without a second box, as the count below checks.
    EXPECT_EQ(core::PluginModule(path).Load(), 0u);
    EXPECT_EQ(boxes.Boxes().size(), 1u);
}

TEST_F(HostedPlugins, APluginThatNeverReturnsIsEndedAtTheTimeLimit) {
    const std::string path = Plugin("fx_hostile_loop_picture.spi");
    core::PluginModule hanging(path);
    ASSERT_NE(hanging.Load(), 0u);
    // Set after the load: starting a host on a busy machine may itself take
    // longer than the short limit the test wants for the call.
    // A limit of a second and a half: the message names it as it is.
    core::SetPluginTimeLimit(1500);
    const std::string picture = files.Write("a.fx", hostile_testing::Picture());
    DWORD start = GetTickCount();
    EXPECT_EQ(GetPicture(hanging, picture, ""), susie::kInternalError);
    EXPECT_LT(GetTickCount() - start, 10000u);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.find("応答がありません (1.5 秒)"), std::string::npos) << boxes.Boxes()[0].text;

    ExpectAWorkingPlugin(Plugin("fx_image.spi"), files.Write("good.fx", hostile_testing::Picture(fixture::kPictureMagic)));
}

// Suspends or resumes every thread of the hosts this process started.
void SuspendHosts(bool suspend) {
    const std::vector<DWORD> hosts = testing_support::PluginHostsOf(GetCurrentProcessId());
    ASSERT_FALSE(hosts.empty());
    HANDLE processes = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    ASSERT_NE(processes, INVALID_HANDLE_VALUE);
    THREADENTRY32 thread = {};
    thread.dwSize = sizeof thread;
    for (BOOL more = Thread32First(processes, &thread); more; more = Thread32Next(processes, &thread)) {
        if (std::find(hosts.begin(), hosts.end(), thread.th32OwnerProcessID) == hosts.end()) continue;
        HANDLE handle = OpenThread(THREAD_SUSPEND_RESUME, FALSE, thread.th32ThreadID);
        if (!handle) continue;
        suspend ? SuspendThread(handle) : ResumeThread(handle);
        CloseHandle(handle);
    }
    CloseHandle(processes);
}

// A host slow to take the request (a busy machine, a host still starting)
// costs the plug-in nothing: its time runs from when the host takes it.
TEST_F(HostedPlugins, TheTimeLimitCountsFromWhenTheHostTakesTheCall) {
    core::SetPluginTimeLimit(200);
    // This fixture crashes in GetPicture only; its IsSupported works and accepts the hostile
    // header that the wrapper sends.
    core::PluginModule good(Plugin("fx_hostile_av_picture.spi"));
    ASSERT_EQ(good.Load(), susie::kTypeImage);
    SuspendHosts(true);
    // Resuming needs a second thread, since the call below blocks this one. The hosts stay
    // suspended for about 700 ms against a limit of 200: a limit counted from sending the request
    // would run out first, giving 0 and a box instead of 1 and none.
    std::thread later([] {
        Sleep(700);
        SuspendHosts(false);
    });
    EXPECT_EQ(IsSupported(good, "", ""), 1);
    later.join();
    EXPECT_TRUE(boxes.Boxes().empty());
    // A second call shows that the late one did not get the plug-in marked as failed.
    EXPECT_EQ(IsSupported(good, "", ""), 1);
}

TEST_F(HostedPlugins, StoppingACallEndsItWithoutAMessageAndThePluginStaysUsable) {
    const std::string path = Plugin("fx_hostile_loop_archive.spi");
    core::PluginModule hanging(path);
    ASSERT_NE(hanging.Load(), 0u);
    const std::string archive = files.Write("a.fxa", hostile_testing::Archive({{"a.txt", "abc"}}));

    // Declared before the scoped object that holds its address, so it is destroyed after it.
    std::atomic<bool> stop{false};
    core::ScopedPluginCancelFlag cancel(&stop);
    std::thread user([&] {
        Sleep(200);
        stop = true;
    });
    // No short limit is set in this test, so it is the flag, raised after about 200 ms, that ends
    // the endless call.
    EXPECT_EQ(GetArchiveInfo(hanging, "", archive), susie::kAborted);
    user.join();
    EXPECT_TRUE(boxes.Boxes().empty());
    // Unlike a crash or a timeout, a stop does not bar the path: a new module loads from it.
    EXPECT_EQ(core::PluginModule(path).Load(), susie::kTypeArchive);
}

// A plug-in is freed only in the hosts that were given a copy: a release
// does not wait for a long call in a lane it never ran in.
TEST_F(HostedPlugins, AReleaseWaitsForNoCallInALaneThePluginNeverRanIn) {
    core::PluginModule hanging(Plugin("fx_hostile_loop_archive.spi"));
    ASSERT_NE(hanging.Load(), 0u);
    core::PluginModule idle(Plugin("fx_image.spi"));
    ASSERT_EQ(idle.Load(), susie::kTypeImage);
    const std::string archive = files.Write("a.fxa", hostile_testing::Archive({{"a.txt", "abc"}}));

    std::atomic<bool> stop{false};
    int result = 0;
    std::thread other([&] {
        core::ScopedHostLane lane(3);
        core::ScopedPluginCancelFlag cancel(&stop);
        result = GetArchiveInfo(hanging, "", archive);
    });
    // Until the call has its lane's host and runs there.
    for (int i = 0; i < 100 && !core::PluginHost::Instance().Process(3); ++i) Sleep(20);
    Sleep(300);
    const DWORD start = GetTickCount();
    EXPECT_TRUE(idle.Release());
    const DWORD took = GetTickCount() - start;
    stop = true;
    other.join();
    EXPECT_LT(took, 200u);
    EXPECT_EQ(result, susie::kAborted);
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(HostedPlugins, LargeInputsAndResultsCrossWhole) {
    // Larger than the first data area, both ways.
    std::string big(3 << 20, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 4096);
    const std::string image = hostile_testing::Archive({{"big.bin", big}}, 0, fixture::kArchiveMagic);
    core::PluginModule archive(Plugin("fx_archive.spi"));
    ASSERT_EQ(archive.Load(), susie::kTypeArchive);

    HLOCAL table = nullptr;
    ASSERT_EQ(archive.GetArchiveInfo(image.data(), static_cast<long>(image.size()), susie::kInputMemory, &table), 0);
    ASSERT_TRUE(table);
    EXPECT_EQ(LocalSize(table), 2 * sizeof(susie::FileEntryRecord));
    LocalFree(table);

    // Whether the caller expects no size, the right one (a block is made
    // ready meanwhile) or a wrong one (the plug-in's block counts).
    const long position = sizeof(fixture::ArchiveHeader);
    for (uint32_t expected : {0u, static_cast<uint32_t>(big.size()), 2u << 20}) {
        SCOPED_TRACE(expected);
        HLOCAL bytes = nullptr;
        ASSERT_EQ(archive.GetFile(image.data() + position, static_cast<long>(image.size()) - position,
                                  reinterpret_cast<char*>(&bytes), susie::kInputMemory | susie::kOutputMemory,
                                  core::SkipProgress, 0, expected),
                  0);
        ASSERT_EQ(LocalSize(bytes), big.size());
        EXPECT_EQ(std::string(static_cast<const char*>(LocalLock(bytes)), big.size()), big);
        LocalUnlock(bytes);
        LocalFree(bytes);
    }

    // To a folder: the plug-in writes there itself.
    TempFolder out;
    EXPECT_EQ(archive.GetFile(image.data() + position, static_cast<long>(image.size()) - position,
                              const_cast<char*>(out.Path().c_str()), susie::kInputMemory, core::SkipProgress, 0),
              0);
    EXPECT_EQ(testing_support::ReadFile(out / "big.bin"), big);
}

TEST_F(HostedPlugins, APluginLoadedOnOneThreadIsCalledFromAnother) {
    // As a progress operation's worker calls the plug-in the user interface
    // selected; and a crash there is reported there too.
    const std::string picture = files.Write("good.fx", hostile_testing::Picture(fixture::kPictureMagic));
    const std::string hostilePicture = files.Write("a.fx", hostile_testing::Picture());
    core::PluginModule good(Plugin("fx_image.spi"));
    core::PluginModule hostile(Plugin("fx_hostile_av_picture.spi"));
    ASSERT_EQ(good.Load(), susie::kTypeImage);
    ASSERT_EQ(hostile.Load(), susie::kTypeImage);
    // The start value differs from the 0 expected of the good calls, so a slot that was never
    // filled is noticed.
    int results[3] = {-2, -2, -2};
    std::thread worker([&] {
        // The order matters: the last good call comes after the crash, so it shows that this
        // thread is served again.
        results[0] = GetPicture(good, picture, "");
        results[1] = GetPicture(hostile, hostilePicture, "");
        results[2] = GetPicture(good, picture, "");
    });
    // The results are read only after the join, so they need no lock.
    worker.join();
    EXPECT_EQ(results[0], 0);
    EXPECT_EQ(results[1], susie::kInternalError);
    EXPECT_EQ(results[2], 0);
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    // The module still works on the thread that loaded it, after another thread used it and met a
    // crash.
    EXPECT_EQ(GetPicture(good, picture, ""), 0);
}

// Calls of one plug-in at the same time in these lanes, each on a thread of
// its own; their results in the same order.
std::vector<int> GetPictureInLanes(const core::PluginModule& m, const std::string& picture,
                                   const std::vector<int>& lanes) {
    std::vector<int> results(lanes.size(), -2);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < lanes.size(); ++i) {
        threads.emplace_back([&, i] {
            core::ScopedHostLane in(lanes[i]);
            results[i] = GetPicture(m, picture, "");
        });
    }
    for (std::thread& thread : threads) thread.join();
    return results;
}

TEST_F(HostedPlugins, LanesCallOnePluginAtTheSameTimeInHostsOfTheirOwn) {
    // The plug-in returns only while another call of it is under way: one
    // host runs one call at a time, so only two hosts at once get there.
    // Loaded in lane 0 on this thread; lane 1 loads it at its first call.
    core::PluginModule meeting(Plugin("fx_image_meets.spi"));
    ASSERT_EQ(meeting.Load(), susie::kTypeImage);
    const std::string picture = files.Write("good.fx", hostile_testing::Picture(fixture::kPictureMagic));
    EXPECT_EQ(GetPictureInLanes(meeting, picture, {0, 1}), (std::vector<int>{0, 0}));
    // Released in both; a new entry loads and meets again.
    EXPECT_TRUE(meeting.Release());
    ASSERT_EQ(meeting.Load(), susie::kTypeImage);
    EXPECT_EQ(GetPictureInLanes(meeting, picture, {0, 1}), (std::vector<int>{0, 0}));
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(HostedPlugins, APluginThatCrashesInOneLaneIsToldOfOnceAndCalledInNoLane) {
    struct Case {
        const char* fixture;
        std::vector<int> lanes;  // calls crashing together
    };
    // The second crashes in two hosts at once, each after meeting the other.
    const Case cases[] = {{"fx_hostile_av_picture.spi", {1}}, {"fx_hostile_av_picture_met.spi", {1, 2}}};
    const std::string picture = files.Write("a.fx", hostile_testing::Picture());
    const std::string good = Plugin("fx_image.spi");
    const std::string goodPicture = files.Write("good.fx", hostile_testing::Picture(fixture::kPictureMagic));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        boxes.Clear();
        const std::string path = Plugin(c.fixture);
        core::PluginModule hostile(path);
        ASSERT_EQ(hostile.Load(), susie::kTypeImage);
        EXPECT_EQ(GetPictureInLanes(hostile, picture, c.lanes),
                  std::vector<int>(c.lanes.size(), susie::kInternalError));
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_NE(boxes.Boxes()[0].text.find(path), std::string::npos) << boxes.Boxes()[0].text;

        // Not asked again in any lane, nor loaded anew; the lanes whose host
        // crashed serve other plug-ins with new ones.
        for (int lane : {0, 1, 2, 3}) {
            SCOPED_TRACE(lane);
            core::ScopedHostLane in(lane);
            EXPECT_EQ(GetPicture(hostile, picture, ""), susie::kInternalError);
            EXPECT_EQ(core::PluginModule(path).Load(), 0u);
            ExpectAWorkingPlugin(good, goodPicture);
        }
        EXPECT_EQ(boxes.Boxes().size(), 1u);
    }
}

TEST_F(HostedPlugins, LoadingAPluginAgainAndAgainKeepsWorking) {
    // As many loads as a thousand selections that ask a declining plug-in:
    // more than one process can make of our DLLs.
    const std::string path = Plugin("fx_image.spi");
    const std::string picture = files.Write("good.fx", hostile_testing::Picture(fixture::kPictureMagic));
    // Loaded before the loop and alive until the end of the test, unlike the probes, which go one
    // at a time.
    core::PluginModule kept(Plugin("fx_archive.spi"));
    ASSERT_EQ(kept.Load(), susie::kTypeArchive);
    for (int i = 0; i < 1100; ++i) {
        core::PluginModule probe(path);
        // Stops at the first failed load and prints its number, rather than repeating the failure
        // up to 1100 times.
        ASSERT_EQ(probe.Load(), susie::kTypeImage) << i;
    }
    EXPECT_TRUE(boxes.Boxes().empty());
    ExpectAWorkingPlugin(path, picture);
    // One loaded all the while still answers, in whichever host serves now.
    const std::string archive = files.Write("a.fxa", hostile_testing::Archive({{"a.txt", "abc"}}, 0, fixture::kArchiveMagic));
    EXPECT_EQ(GetArchiveInfo(kept, "", archive), 0);
}

TEST_F(HostedPlugins, MemoryInputInASharedImageIsMappedByTheHostUntilLetGo) {
    // Images of 128 MiB, one after another: a host that kept the view of
    // every image it was given would run out of addresses after a dozen.
    const std::string content = "entry in the image";
    const std::string archive = hostile_testing::Archive({{"a.txt", content}}, 0, fixture::kArchiveMagic);
    const uint32_t padding = 128u << 20;
    const std::string path = files / "image.bin";
    {
        base::UniqueFile file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
        ASSERT_TRUE(file);
        SetFilePointer(file.get(), static_cast<LONG>(padding), nullptr, FILE_BEGIN);
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(file.get(), archive.data(), static_cast<DWORD>(archive.size()), &written, nullptr));
    }
    const uint32_t size = padding + static_cast<uint32_t>(archive.size());
    const uint32_t entry = padding + sizeof(fixture::ArchiveHeader);
    core::PluginModule plugin(Plugin("fx_archive.spi"));
    ASSERT_EQ(plugin.Load(), susie::kTypeArchive);
    auto getEntry = [&](const char* view) {
        HLOCAL bytes = nullptr;
        int result = plugin.GetFile(view + entry, static_cast<long>(size - entry), reinterpret_cast<char*>(&bytes),
                                    susie::kInputMemory | susie::kOutputMemory, core::SkipProgress, 0);
        std::string got = bytes ? std::string(static_cast<const char*>(LocalLock(bytes)), LocalSize(bytes)) : "";
        if (bytes) LocalFree(bytes);
        return result == 0 ? got : "result " + std::to_string(result);
    };

    base::UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(file);
    for (int i = 0; i < 24; ++i) {
        base::UniqueKernelHandle mapping(CreateFileMappingA(file.get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
        base::UniqueView view(MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, 0));
        ASSERT_TRUE(view) << i;
        core::ShareImage(view.get(), size, mapping.get());
        const char* bytes = static_cast<const char*>(view.get());
        EXPECT_EQ(getEntry(bytes), content) << i;
        EXPECT_EQ(getEntry(bytes), content) << i;  // the same view again
        if (i == 12) {
            // A new host gets the image anew.
            core::PluginHost::Instance().Stop();
            EXPECT_EQ(getEntry(bytes), content) << i;
        }
        core::UnshareImage(view.get());
    }
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(HostedPlugins, BytesKeptInASharedCopyReachTheHostAsTheirMappingUntilLetGo) {
    // A copy of an entry's bytes waiting for a later call (the conversion
    // pool's memory input): the call is handed the copy's mapping, and a
    // copy let go is no image any more, however often one is made.
    const std::string content = "entry in the copy";
    const std::string archive = hostile_testing::Archive({{"a.txt", content}}, 0, fixture::kArchiveMagic);
    const long entry = sizeof(fixture::ArchiveHeader);
    core::PluginModule plugin(Plugin("fx_archive.spi"));
    ASSERT_EQ(plugin.Load(), susie::kTypeArchive);
    for (int i = 0; i < 3; ++i) {
        core::SharedCopy copy;
        ASSERT_TRUE(copy.Assign(archive.data(), static_cast<uint32_t>(archive.size()))) << i;
        HLOCAL bytes = nullptr;
        EXPECT_EQ(plugin.GetFile(copy.Data() + entry, static_cast<long>(archive.size()) - entry,
                                 reinterpret_cast<char*>(&bytes), susie::kInputMemory | susie::kOutputMemory,
                                 core::SkipProgress, 0),
                  0)
            << i;
        EXPECT_EQ(bytes ? std::string(static_cast<const char*>(LocalLock(bytes)), LocalSize(bytes)) : "", content);
        if (bytes) LocalFree(bytes);
        core::SharedImageInput found;
        auto& host = core::PluginHost::Instance();
        EXPECT_TRUE(core::FindSharedImage(copy.Data() + entry, 1, host.Process(0), 0, host.Generation(0), &found));
        EXPECT_EQ(found.offset, static_cast<uint32_t>(entry));
        const char* at = copy.Data();
        copy.Reset();
        EXPECT_FALSE(core::FindSharedImage(at + entry, 1, host.Process(0), 0, host.Generation(0), &found));
    }
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(HostedPlugins, AnImageTheHostCannotMapFailsAsNoMemoryAndNothingElse) {
    // Named with a handle that is no file mapping: the host cannot map it.
    const std::string image = hostile_testing::Archive({{"a.txt", "abc"}}, 0, fixture::kArchiveMagic);
    base::UniqueKernelHandle notAMapping(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    core::ShareImage(image.data(), static_cast<uint32_t>(image.size()), notAMapping.get());
    core::PluginModule plugin(Plugin("fx_archive.spi"));
    ASSERT_EQ(plugin.Load(), susie::kTypeArchive);
    HLOCAL table = nullptr;
    EXPECT_EQ(plugin.GetArchiveInfo(image.data(), static_cast<long>(image.size()), susie::kInputMemory, &table),
              susie::kNoMemory);
    EXPECT_FALSE(table);
    core::UnshareImage(image.data());
    // Not taken for a crash: no message, and the plug-in is asked again.
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(plugin.GetArchiveInfo(image.data(), static_cast<long>(image.size()), susie::kInputMemory, &table), 0);
    LocalFree(table);
}

}  // namespace
