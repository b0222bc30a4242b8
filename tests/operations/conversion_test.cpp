// Converting pictures and the batch conversions, without the dialog: the
// selected entries of an archive and files of a folder written as BMP, JPEG
// or PNG by the real codec library; whole archives with nested archives by
// each batch option; folder trees with and without sub-folders; and a
// misbehaving archive plug-in, whose failures are listed while nothing is
// written outside the output folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "app_context.h"
#include "archive_extraction.h"
#include "batch_conversion.h"
#include "../host/hostile_files.h"
#include "file_tree.h"
#include "fixture_archive.h"
#include "fixture_picture.h"
#include "mbcs.h"
#include "operation_case.h"
#include "picture_writer.h"
#include "plugin_binding.h"
#include "plugin_host.h"
#include "plugin_selection.h"
#include "read_only_folder.h"
#include "registry_keys.h"
#include "selected_conversion.h"
#include "susie_plugin.h"
#include "test_support.h"
#include "unix_shell.h"

namespace {

using testing_support::FileExists;
using testing_support::FixtureArchive;
using testing_support::FixturePicture;
using testing_support::FormatOf;
using testing_support::ReadFile;
using testing_support::TempFolder;
using Entry = testing_support::FixtureEntry;
using Names = std::vector<std::string>;
using Summary = operations::BatchOutcome;

Names Tree(const std::string& folder) { return testing_support::FilesBelow(folder); }

const std::string kPicture = FixturePicture(24, 16);
const std::string kBroken = FixturePicture(24, 16, 0, 0, 0, false);  // rows missing

class ConversionTest : public OperationCase {
protected:
    // The real codec library, so that real files come out.
    void Start(const std::string& archivePlugin) {
        OperationCase::Start({archivePlugin, "fx_image.spi"}, testing_support::ProgramFolder() + "pixlode.dll");
        ASSERT_TRUE(context->Codec());
    }
    void SetUp() override { Start("fx_archive.spi"); }
    void TearDown() override {
        operations::SetEncodingThreads(-1);
        OperationCase::TearDown();
    }

    // What the operations left in the work folder, its mark aside.
    Names WorkFolderFiles() const {
        Names left = Tree(context->WorkFolder());
        std::erase(left, std::string(core::kWorkFolderMarkName));
        return left;
    }
};

TEST_F(ConversionTest, SelectedEntriesBecomeFilesOfTheOutputTypeInTheirSubFolders) {
    std::string archive = files.Write("pics.fx", FixtureArchive({{"sub\\photo.fxi", kPicture},
                                                                 {"readme", kPicture},
                                                                 {"notes.txt", "no picture"},
                                                                 {"..\\evil.fxi", kPicture},
                                                                 {"broken.fxi", kBroken}}));
    Open(archive);
    struct Case {
        int type;
        const char* extension;
        const char* format;
    };
    for (Case c : {Case{0, "bmp", "bmp"}, Case{1, "jpg", "jpg"}, Case{2, "png", "png"}, Case{3, "bmp", "bmp"}}) {
        SCOPED_TRACE(c.type);
        context->Settings().OutImageType = c.type;
        context->Settings().OutPath = files / ("out" + std::to_string(c.type) + ".d");  // a dot in the folder's name
        progress.items.clear();
        const operations::Outcome outcome =
            operations::ConvertSelectedEntries(*context, Entries({0, 1, 2, 3, 4}), progress);
        std::string ext = c.extension;
        EXPECT_EQ(Tree(context->Settings().OutPath), (Names{"pics\\readme." + ext, "pics\\sub\\photo." + ext}));
        EXPECT_EQ(FormatOf(context->Settings().OutPath + "\\pics\\sub\\photo." + ext), c.format);
        EXPECT_EQ(FormatOf(context->Settings().OutPath + "\\pics\\readme." + ext), c.format);
        EXPECT_EQ(progress.items.size(), 5u);
        // The entry that is no picture is passed over without a word.
        EXPECT_EQ(outcome.failures, (Names{"..\\evil.fxi", "broken.fxi"}));
        EXPECT_TRUE(outcome.stopText.empty());
    }
    EXPECT_EQ(Tree(files.Path()).size(), 9u);  // the archive and the eight pictures, nothing else
}

TEST_F(ConversionTest, SelectedFilesOfAFolderAreConvertedAndEachFailureToldAtOnce) {
    std::string picture = files.Write("in\\photo.fxi", (files.MakeFolder("in"), kPicture));
    std::string text = files.Write("in\\notes.txt", "no picture");
    std::string broken = files.Write("in\\broken.fxi", kBroken);
    context->SetCurrentPath((files / "in").c_str());
    context->Settings().OutImageType = 2;
    context->Settings().OutPathType = 1;  // beside the source
    const operations::Outcome outcome =
        operations::ConvertSelectedFiles(*context, Files({text, picture, broken}), progress);
    EXPECT_EQ(Tree(files / "in"), (Names{"broken.fxi", "notes.txt", "photo.fxi", "photo.png"}));
    EXPECT_EQ(FormatOf(files / "in\\photo.png"), "png");
    EXPECT_EQ(outcome.unconvertedFiles, (Names{text, broken}));
    EXPECT_TRUE(outcome.failures.empty());
}

// outer.fx: top.fxi, docs\inner.fx (a.txt, pic.fxi), readme.txt
class BatchArchiveTest : public ConversionTest {
protected:
    void SetUp() override {
        ConversionTest::SetUp();
        inner = FixtureArchive({{"a.txt", "alpha"}, {"pic.fxi", kPicture}});
        outer = files.Write("outer.fx", FixtureArchive({{"top.fxi", kPicture},
                                                         {"docs\\inner.fx", inner},
                                                         {"readme.txt", "read me"}}));
        context->Settings().OutImageType = 2;
    }
    std::string inner;
    std::string outer;
};

TEST_F(BatchArchiveTest, EachOptionOnAnArchiveHoldingANestedArchive) {
    struct Case {
        const char* name;
        bool folder, nested, imagesOnly;
        int type;
        Names expected;
    };
    const Case cases[] = {
        {"everything", true, true, false, 2,
         {"outer\\docs\\inner\\a.txt", "outer\\docs\\inner\\pic.png", "outer\\readme.txt", "outer\\top.png"}},
        {"nested archives kept as files", true, false, false, 2,
         {"outer\\docs\\inner.fx", "outer\\readme.txt", "outer\\top.png"}},
        {"no folders for the archives", false, true, false, 0, {"docs\\a.txt", "docs\\pic.bmp", "readme.txt", "top.bmp"}},
        {"pictures only", true, true, true, 0, {"outer\\docs\\inner\\pic.bmp", "outer\\top.bmp"}},
        {"pictures only, unchanged", true, true, true, 3, {"outer\\docs\\inner\\pic.fxi", "outer\\top.fxi"}},
        {"no conversion", true, false, false, 3, {"outer\\docs\\inner.fx", "outer\\readme.txt", "outer\\top.fxi"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        context->Settings().createArchiveFolder = c.folder;
        context->Settings().extractNestedArchives = c.nested;
        context->Settings().extractImagesOnly = c.imagesOnly;
        context->Settings().OutImageType = c.type;
        context->Settings().OutPath = files / (std::string("out\\") + c.name);  // made by the run
        const operations::Outcome outcome = operations::ConvertArchiveFile(*context, outer, progress);
        EXPECT_EQ(Tree(context->Settings().OutPath), c.expected);
        EXPECT_EQ(outcome.summary, Summary::kDone);
        EXPECT_TRUE(WorkFolderFiles().empty());
        EXPECT_TRUE(outcome.Silent());
    }
    EXPECT_EQ(ReadFile(files / "out\\everything\\outer\\docs\\inner\\a.txt"), "alpha");
    EXPECT_EQ(FormatOf(files / "out\\everything\\outer\\top.png"), "png");
    EXPECT_EQ(ReadFile(files / "out\\pictures only, unchanged\\outer\\top.fxi"), kPicture);
    EXPECT_EQ(ReadFile(files / "out\\nested archives kept as files\\outer\\docs\\inner.fx"), inner);
}

TEST_F(BatchArchiveTest, BesideTheArchiveAndAPictureChosenInsteadOfAnArchive) {
    context->Settings().OutPathType = 1;
    const operations::Outcome beside = operations::ConvertArchiveFile(*context, outer, progress);
    EXPECT_TRUE(beside.Silent());
    EXPECT_EQ(beside.summary, Summary::kDone);
    EXPECT_TRUE(FileExists(files / "outer\\docs\\inner\\pic.png"));
    // Items: the three outer entries and the two inner ones.
    EXPECT_EQ(progress.items, (Names{"top.fxi", "inner.fx", "a.txt", "pic.fxi", "readme.txt"}));

    std::string picture = files.Write("photo.fxi", kPicture);
    const operations::Outcome outcome = operations::ConvertArchiveFile(*context, picture, progress);
    EXPECT_EQ(outcome.result, susie::kUnsupportedFormat);
    EXPECT_STREQ(outcome.resultText, "未対応のアーカイブ");
    EXPECT_EQ(outcome.summary, Summary::kNothingDone);
    EXPECT_FALSE(FileExists(files / "photo.png"));
}

TEST_F(BatchArchiveTest, CancelInANestedArchiveStopsEveryLevelAndLeavesNoCopy) {
    progress.stopAfter = 3;  // top.fxi, inner.fx, a.txt; stops before pic.fxi
    const operations::Outcome outcome = operations::ConvertArchiveFile(*context, outer, progress);
    EXPECT_EQ(outcome.summary, Summary::kSomeFailed);
    EXPECT_EQ(Tree(files / "out"), (Names{"outer\\docs\\inner\\a.txt", "outer\\top.png"}));
    EXPECT_TRUE(WorkFolderFiles().empty());
    EXPECT_TRUE(outcome.Silent());
}

TEST_F(BatchArchiveTest, AFailedWriteOnThePoolIsListedBeforeTheFailuresThatFollowIt) {
    // top.png cannot be written (a folder holds its name) but the folder
    // takes files, so the run goes on; the escaping name after it fails at
    // once, while the large picture may still be being written. The list
    // keeps the order of the archive, and no stop is said.
    std::string archive = files.Write("order.fx", FixtureArchive({{"top.fxi", FixturePicture(3000, 2000)},
                                                                  {"..\\evil.txt", "x"},
                                                                  {"end.fxi", kPicture}}));
    context->Settings().createArchiveFolder = true;
    for (int threads : {0, 3}) {
        SCOPED_TRACE(threads);
        operations::SetEncodingThreads(threads);
        context->Settings().OutPath = files / ("out" + std::to_string(threads));
        for (const char* folder : {"", "\\order", "\\order\\top.png"}) {
            files.MakeFolder("out" + std::to_string(threads) + folder);
        }
        const operations::Outcome outcome = operations::ConvertArchiveFile(*context, archive, progress);
        EXPECT_EQ(outcome.failures, (Names{"order.fx: top.fxi", "order.fx: ..\\evil.txt"}));
        EXPECT_TRUE(outcome.stopText.empty());
        EXPECT_EQ(outcome.summary, Summary::kSomeFailed);
        EXPECT_EQ(FormatOf(context->Settings().OutPath + "\\order\\end.png"), "png");
    }
}

TEST_F(ConversionTest, PicturesNotBegunWhenTheUserStoppedAreNeitherWrittenNorListed) {
    // Stopped before the pool's threads took any of them: as with the items
    // the run never reached, nothing is written and nothing is a failure.
    const std::string picture = files.Write("a.fxi", kPicture);
    core::PluginModule* plugin = core::SelectForFile(context->Catalogue(), picture.c_str(), 0);
    ASSERT_TRUE(plugin && plugin->RunsInHost());
    std::atomic<bool> stopped{true};
    core::ScopedPluginCancelFlag cancel(&stopped);
    operations::FailureList failures;
    {
        operations::PictureWriter writer(context->Codec(), 2, failures, 3);
        for (int i = 0; i < 5; ++i) {
            writer.Write(*plugin, picture.c_str(), 0, 0, files / ("out" + std::to_string(i)), "a" + std::to_string(i));
        }
        writer.Finish();
    }
    EXPECT_TRUE(failures.Empty()) << failures.Text();
    EXPECT_EQ(Tree(files.Path()), Names{"a.fxi"});
}

TEST_F(ConversionTest, TheCodecsWritersOverlapOnlyWhenTheLibrarySaysTheyMay) {
    // The pool's threads decode side by side either way; a library that
    // says nothing has its writers called one at a time, one that says
    // they may overlap (ours does) several at once.
    EXPECT_TRUE(core::CodecFlags(context->Codec()) & kCodecConcurrentWriters);
    const std::string picture = files.Write("a.fxi", kPicture);
    core::PluginModule* plugin = core::SelectForFile(context->Catalogue(), picture.c_str(), 0);
    ASSERT_TRUE(plugin && plugin->RunsInHost());
    const struct {
        const char* library;
        bool overlapping;
    } cases[] = {{"fx_codec_meets.dll", false}, {"fx_codec_concurrent.dll", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.library);
        base::UniqueModule library(LoadLibraryA(testing_support::FixturePath(c.library).c_str()));
        ASSERT_TRUE(library);
        auto instance = binding::ExportAs<GetModuleInstanceFn>(GetProcAddress(library.get(), "GetModuleInstance"));
        auto mostAtOnce = binding::ExportAs<int(__stdcall*)()>(GetProcAddress(library.get(), "FixtureCodecMostAtOnce"));
        ASSERT_TRUE(instance && mostAtOnce);
        CodecLibrary* codec = instance(0);
        EXPECT_EQ((core::CodecFlags(codec) & kCodecConcurrentWriters) != 0, c.overlapping);
        operations::FailureList failures;
        {
            operations::PictureWriter writer(codec, 2, failures, 3);
            for (int i = 0; i < 6; ++i) {
                writer.Write(*plugin, picture.c_str(), 0, 0, files / ("out" + std::to_string(i)), "a.fxi");
            }
        }
        EXPECT_TRUE(failures.Empty()) << failures.Text();
        if (c.overlapping) {
            EXPECT_GE(mostAtOnce(), 2);
        } else {
            EXPECT_EQ(mostAtOnce(), 1);
        }
    }
}

TEST_F(BatchArchiveTest, PicturesDecodedInLanesComeOutAsOnTheWorkerAndListedInTheArchivesOrder) {
    // The pool decodes the entries from copies of their bytes, each thread
    // in a host lane of its own; plug-ins run in this process decode on the
    // worker however large the pool. Every way, the same files and the
    // broken entries listed in the archive's order.
    std::vector<Entry> entries;
    Names expected;
    size_t written = 0;
    for (int i = 0; i < 30; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "p%02d.fxi", i);
        const bool broken = i % 7 == 3;
        entries.push_back({name, broken ? kBroken : FixturePicture(48 + i, 32, 0, 0, i * 8)});
        if (broken) expected.push_back(std::string("many.fx: ") + name);
        written += !broken;
    }
    std::string archive = files.Write("many.fx", FixtureArchive(entries));
    struct Case {
        const char* name;
        bool inProcess;
        int threads;
    };
    const Case cases[] = {{"worker", false, 0}, {"lanes", false, 3}, {"in process", true, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loaded afresh where the case runs them.
        for (core::PluginEntry& entry : context->Catalogue()) entry.Module().Release();
        testing_support::ScopedPluginsInProcess where(c.inProcess);
        operations::SetEncodingThreads(c.threads);
        context->Settings().OutPath = files / (std::string("out\\") + c.name);
        const operations::Outcome outcome = operations::ConvertArchiveFile(*context, archive, progress);
        EXPECT_EQ(outcome.failures, expected);
        EXPECT_TRUE(outcome.stopText.empty());
        EXPECT_EQ(Tree(context->Settings().OutPath).size(), written);
    }
    for (const std::string& name : Tree(files / "out\\worker")) {
        for (const char* other : {"lanes", "in process"}) {
            EXPECT_EQ(ReadFile(files / (std::string("out\\") + other + "\\" + name)),
                      ReadFile(files / ("out\\worker\\" + name)))
                << other << " " << name;
        }
    }
}

TEST_F(BatchArchiveTest, NestingOfArchivesNamedAlikeStopsAtAFixedDepthOnTheFailureList) {
    // An archive that holds itself, as far as a name and its bytes can
    // tell: each level holds the next under the same name. The copies in
    // the work folder must not collide, and the nesting must end.
    std::string level = FixtureArchive({{"leaf.txt", "leaf"}});
    for (int i = 0; i < 20; ++i) level = FixtureArchive({{"a.fx", level}});
    std::string archive = files.Write("a.fx", level);
    context->Settings().createArchiveFolder = true;
    const operations::Outcome outcome = operations::ConvertArchiveFile(*context, archive, progress);
    std::string deepest = "a";
    for (int i = 0; i < operations::kDeepestNesting; ++i) deepest += "\\a";
    // Sixteen levels below the first were extracted; the seventeenth is
    // neither extracted nor written.
    DWORD attributes = GetFileAttributesA((files / ("out\\" + deepest)).c_str());
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_TRUE(Tree(files / "out").empty());
    std::string expected = "a.fx: a.fx";
    for (int i = 0; i < operations::kDeepestNesting; ++i) expected += ": a.fx";
    EXPECT_EQ(outcome.failures, Names{expected + operations::kTooDeepNote});
    EXPECT_TRUE(outcome.stopText.empty());
    EXPECT_TRUE(WorkFolderFiles().empty());
}

class BatchFolderTest : public ConversionTest {
protected:
    void SetUp() override {
        ConversionTest::SetUp();
        files.MakeFolder("pics");
        files.MakeFolder("pics\\sub");
        files.Write("pics\\a.fxi", kPicture);
        files.Write("pics\\notes.txt", "left alone");
        files.Write("pics\\sub\\b.fx", FixtureArchive({{"c.fxi", kPicture}}));
        files.Write("pics\\sub\\broken.fxi", kBroken);
        context->Settings().OutImageType = 2;
        context->Settings().createArchiveFolder = true;
    }
};

TEST_F(BatchFolderTest, AFolderTreeWithAndWithoutSubFolders) {
    context->Settings().extractSubfolders = true;
    operations::Outcome outcome = operations::ConvertFolderTree(*context, files / "pics", progress);
    EXPECT_EQ(outcome.summary, Summary::kSomeFailed);
    EXPECT_EQ(Tree(files / "out"), (Names{"a.png", "sub\\b\\c.png"}));
    // The files that a plug-in accepts, and the archive's entry; notes.txt
    // does not count.
    EXPECT_EQ(progress.items, (Names{files / "pics\\a.fxi", files / "pics\\sub\\b.fx", "c.fxi",
                                     files / "pics\\sub\\broken.fxi"}));
    EXPECT_EQ(outcome.failures, Names{"sub\\broken.fxi"});
    EXPECT_TRUE(outcome.stopText.empty());

    context->Settings().extractSubfolders = false;
    context->Settings().OutPath = files / "flat";
    outcome = operations::ConvertFolderTree(*context, files / "pics", progress);
    EXPECT_EQ(outcome.summary, Summary::kDone);
    EXPECT_EQ(Tree(files / "flat"), Names{"a.png"});
    EXPECT_TRUE(outcome.Silent());
}

TEST_F(BatchFolderTest, AnArchiveInASubFolderIsListedByItsPathBelowTheChosenFolder) {
    // As a file there is ("sub\broken.fxi"), so is the archive of a failed
    // entry, at every level of nesting; one at the top by its name alone.
    files.Write("pics\\sub\\b.fx", FixtureArchive({{"c.fxi", kPicture},
                                                   {"gfx\\bg.fxi", kBroken},
                                                   {"inner.fx", FixtureArchive({{"d.fxi", kBroken}})}}));
    files.Write("pics\\top.fx", FixtureArchive({{"e.fxi", kBroken}}));
    context->Settings().extractSubfolders = true;
    context->Settings().extractNestedArchives = true;
    Names lines = operations::ConvertFolderTree(*context, files / "pics", progress).failures;
    std::sort(lines.begin(), lines.end());  // in the order the file system gives the walk
    EXPECT_EQ(lines, (Names{"sub\\b.fx: gfx\\bg.fxi", "sub\\b.fx: inner.fx: d.fxi", "sub\\broken.fxi",
                            "top.fx: e.fxi"}));
}

TEST_F(BatchFolderTest, AFolderWithNothingToConvertIsSaidSoWithItsPath) {
    // A run that finds nothing it can convert says so, naming the folder
    // it was given (a folder browser may give another than the user meant),
    // and says why when there are sub-folders it did not look into, or the
    // folder cannot be read.
    const std::string nothing = "このフォルダには、変換できるアーカイブも画像もありません。\n";
    const std::string notLookedInto = "\n「サブフォルダも展開」がオフなので、サブフォルダは見ていません。";
    files.MakeFolder("plain");
    files.Write("plain\\notes.txt", "no picture");
    files.MakeFolder("nested");
    files.MakeFolder("nested\\deeper");
    files.Write("nested\\deeper\\a.fxi", kPicture);
    const struct {
        const char* folder;
        bool subfolders;
        std::string shown;  // empty: nothing said
    } cases[] = {
        {"plain", true, nothing + (files / "plain")},
        {"plain", false, nothing + (files / "plain")},
        {"nested", false, nothing + (files / "nested") + notLookedInto},
        {"nested", true, ""},
        {"pics", false, ""},
        {"missing", true, "このフォルダが読めません。何も書き出していません。\n" + (files / "missing")},
    };
    // Told by the run's outcome too, for the command line's exit code.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + (c.subfolders ? " with sub-folders" : ""));
        context->Settings().extractSubfolders = c.subfolders;
        context->Settings().OutPath = files / (std::string("out\\") + c.folder);
        const operations::Outcome outcome = operations::ConvertFolderTree(*context, files / c.folder, progress);
        EXPECT_EQ(outcome.nothingFound, c.shown);
        EXPECT_EQ(outcome.summary, c.shown.empty() ? Summary::kDone : Summary::kNothingDone);
        EXPECT_TRUE(outcome.failures.empty() && outcome.stopText.empty());
        EXPECT_EQ(Tree(context->Settings().OutPath).empty(), !c.shown.empty());
    }
}

TEST_F(BatchFolderTest, ARunWhoseEveryItemFailedDidNothing) {
    files.MakeFolder("broken");
    files.Write("broken\\a.fxi", kBroken);
    files.Write("broken\\b.fx", FixtureArchive({{"c.fxi", kBroken}, {"d.fx", FixtureArchive({{"e.fxi", kBroken}})}}));
    context->Settings().extractNestedArchives = true;
    EXPECT_EQ(operations::ConvertFolderTree(*context, files / "broken", progress).summary, Summary::kNothingDone);
    EXPECT_EQ(operations::ConvertArchiveFile(*context, files / "broken\\b.fx", progress).summary,
              Summary::kNothingDone);
}

TEST_F(BatchFolderTest, AFolderByItsZDrivePathConvertsAsByItsOwn) {
    // Under Wine, Z: is the Unix root: the same folder by that path is read
    // and written as by its C: path.
    const std::string unix = testing_support::UnixPath(files / "pics");
    if (unix.empty()) GTEST_SKIP() << "not under Wine";
    std::string onZ = "Z:" + unix;
    std::replace(onZ.begin(), onZ.end(), '/', '\\');
    context->Settings().extractSubfolders = true;
    context->Settings().OutPathType = 1;
    const operations::Outcome outcome = operations::ConvertFolderTree(*context, onZ, progress);
    EXPECT_EQ(Tree(files / "pics"), (Names{"a.fxi", "a.png", "notes.txt", "sub\\b.fx", "sub\\b\\c.png",
                                           "sub\\broken.fxi"}));
    EXPECT_EQ(outcome.failures, Names{"sub\\broken.fxi"});
}

TEST_F(BatchFolderTest, BesideTheSourcesTheWalkDoesNotMeetItsOwnOutput) {
    context->Settings().extractSubfolders = true;
    context->Settings().OutPathType = 1;
    context->Settings().OutImageType = 3;  // BMP: a.bmp would be a picture the walk could meet again
    operations::ConvertFolderTree(*context, files / "pics", progress);
    EXPECT_EQ(Tree(files / "pics"), (Names{"a.bmp", "a.fxi", "notes.txt", "sub\\b.fx", "sub\\b\\c.fxi",
                                           "sub\\broken.fxi"}));
    EXPECT_EQ(progress.items.size(), 4u);
}

TEST_F(BatchFolderTest, ThePoolWritesEveryPictureAndKeepsTheFailuresInOrder) {
    // Many pictures, some broken, written by three threads while the
    // worker decodes: the same files and the same list as on one thread.
    files.MakeFolder("many");
    Names expectedFailures;
    for (int i = 0; i < 24; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "p%02d.fxi", i);
        bool broken = i % 7 == 3;
        files.Write(std::string("many\\") + name, broken ? kBroken : FixturePicture(64, 48, 0, 0, i * 10));
        if (broken) expectedFailures.push_back(name);
    }
    context->Settings().OutImageType = 0;
    Names reference;
    for (int threads : {0, 3}) {
        SCOPED_TRACE(threads);
        operations::SetEncodingThreads(threads);
        progress.items.clear();
        context->Settings().OutPath = files / ("out" + std::to_string(threads));
        const operations::Outcome outcome = operations::ConvertFolderTree(*context, files / "many", progress);
        EXPECT_EQ(progress.items.size(), 24u);
        EXPECT_EQ(Tree(context->Settings().OutPath).size(), 24u - expectedFailures.size());
        // Failures in the order of the walk, which the file system gives.
        if (threads == 0) reference = outcome.failures;
        EXPECT_EQ(outcome.failures, reference);
        Names sorted = outcome.failures;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, expectedFailures);
    }
    for (const std::string& name : Tree(files / "out0")) {
        EXPECT_EQ(ReadFile(files / ("out3\\" + name)), ReadFile(files / ("out0\\" + name))) << name;
    }
}

TEST_F(BatchFolderTest, NoOutputFolderIsSaidAndNothingIsWritten) {
    context->Settings().OutPath.clear();
    const operations::Outcome outcome = operations::ConvertFolderTree(*context, files / "pics", progress);
    EXPECT_EQ(outcome.outputFolder, operations::OutputFolderResult::kNotSet);
    EXPECT_EQ(outcome.summary, Summary::kNothingDone);
    EXPECT_FALSE(FileExists(plugins / "a.png"));
    EXPECT_TRUE(progress.items.empty());
}

TEST_F(BatchFolderTest, AnOutputFolderThatTakesNoFilesStopsTheRunWithAMessage) {
    // More pictures than the worker may run ahead of a write: on one thread
    // the run stops after the first picture; with a pool at the first item
    // after its failure is known, which the writer's bound puts before the
    // end. Either way one message why, then every picture taken on the list
    // in the order taken, and nothing written.
    const size_t count = operations::PictureWriter::kPicturesAhead + 4;
    files.MakeFolder("many");
    for (size_t i = 0; i < count; ++i) files.Write("many\\p" + std::to_string(100 + i) + ".fxi", kPicture);
    std::string out = files.MakeFolder("out");
    testing_support::ReadOnlyFolder readOnly(out);
    if (!readOnly.Works()) GTEST_SKIP() << "this system cannot make a folder read-only";
    for (int threads : {0, 3}) {
        SCOPED_TRACE(threads);
        operations::SetEncodingThreads(threads);
        progress.items.clear();
        const operations::Outcome outcome = operations::ConvertFolderTree(*context, files / "many", progress);
        size_t taken = progress.items.size();
        if (threads == 0) {
            EXPECT_EQ(taken, 1u);
        }
        EXPECT_GE(taken, 1u);
        EXPECT_LE(taken, operations::PictureWriter::kPicturesAhead + 1);
        Names list;
        for (const std::string& item : progress.items) list.push_back(item.substr((files / "many\\").size()));
        EXPECT_NE(outcome.stopText.find("出力先フォルダに書き込めません"), std::string::npos);
        EXPECT_EQ(outcome.failures, list);
        EXPECT_TRUE(Tree(out).empty());
    }
}

class HostileBatchTest : public ConversionTest {
protected:
    void SetUp() override { Start("fx_archive_faulty.spi"); }
};

TEST_F(HostileBatchTest, EscapingNamesShortBlocksAndFailuresAreListedAndNothingLeavesTheFolder) {
    std::string nested = FixtureArchive({{"..\\..\\..\\evil0.txt", "x"}, {"fine.fxi", kPicture}});
    std::string archive = files.Write("bad.fx", FixtureArchive({{"..\\..\\evil1.fxi", kPicture},
                                                                {"dir\\..\\..\\..\\evil2.txt", "x"},
                                                                {"C:\\evil3.txt", "x"},
                                                                {"con.fxi", kPicture},
                                                                {"short.fxi", kPicture},
                                                                {"fail.txt", "x"},
                                                                {"inner.fx", nested},
                                                                {"good.txt", "fine"}}));
    context->Settings().OutPath = files / "deep\\out";
    const operations::Outcome outcome = operations::ConvertArchiveFile(*context, archive, progress);
    EXPECT_EQ(outcome.summary, Summary::kSomeFailed);
    EXPECT_EQ(Tree(files.Path()), (Names{"bad.fx", "deep\\out\\bad\\good.txt", "deep\\out\\bad\\inner\\fine.bmp"}));
    EXPECT_EQ(outcome.failures, (Names{"bad.fx: ..\\..\\evil1.fxi", "bad.fx: dir\\..\\..\\..\\evil2.txt",
                                       "bad.fx: C:\\evil3.txt", "bad.fx: con.fxi", "bad.fx: short.fxi",
                                       "bad.fx: fail.txt", "bad.fx: inner.fx: ..\\..\\..\\evil0.txt"}));
    EXPECT_TRUE(WorkFolderFiles().empty());
}

TEST_F(ConversionTest, APictureItsHostWritesOverWhileItIsWrittenIsWrittenOrListedAndTheRunEnds) {
    // The plug-in writes over the header, the pixels and the blocks' places
    // in its reply from a thread of its own while the program writes the
    // picture where the host left it, on the pool and on the worker: every
    // picture the run took comes out as a file of the output type in the
    // output folder or is on the failure list, and nothing else is written.
    // (A plug-in found writing over a reply is not asked again, and the
    // pictures after that are none the run takes: a copy of its own for
    // each run.)
    files.MakeFolder("pics");
    Names pictures;
    for (int i = 0; i < 6; ++i) {
        pictures.push_back("p" + std::to_string(i) + ".fx");
        files.Write("pics\\" + pictures.back(), hostile_testing::Picture(fixture::kHostileMagic, 320, 240));
    }
    size_t written = 0;
    for (int threads : {3, 0}) {
        SCOPED_TRACE(threads);
        const std::string copy = plugins.AddFixture("fx_hostile_scribble.spi", "scribble" + std::to_string(threads) + ".spi");
        context = std::make_unique<core::AppContext>((testing_support::ProgramFolder() + "pixlode.dll").c_str());
        context->Settings().OutPathType = 2;
        context->Settings().OutPath = files / ("out" + std::to_string(threads));
        context->Settings().OutImageType = 1;
        operations::SetEncodingThreads(threads);
        progress.items.clear();
        const operations::Outcome outcome = operations::ConvertFolderTree(*context, files / "pics", progress);
        Names accounted = outcome.failures;
        for (const std::string& name : Tree(context->Settings().OutPath)) {
            EXPECT_EQ(FormatOf(context->Settings().OutPath + "\\" + name), "jpg") << name;
            accounted.push_back(name.substr(0, name.size() - 3) + "fx");
            ++written;
        }
        Names taken;
        for (const std::string& item : progress.items) taken.push_back(core::GetFileNamePart(item.c_str()));
        std::sort(accounted.begin(), accounted.end());
        std::sort(taken.begin(), taken.end());
        EXPECT_FALSE(taken.empty());
        EXPECT_EQ(accounted, taken);
        context.reset();
        DeleteFileA(copy.c_str());
    }
    EXPECT_EQ(Tree(files.Path()).size(), pictures.size() + written);
}

}  // namespace
