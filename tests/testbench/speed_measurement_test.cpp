// The speed measurement on fixture plug-ins: the report's exact layout,
// a count of 0 with no call, a failure in repetition 5 of 100 that still
// reports the configured count, an archive whose GetFile fails partway,
// the time format, and what the times count in either place a plug-in
// runs.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "fixture_archive.h"
#include "fixture_format.h"
#include "performance_clock.h"
#include "plugin_host.h"
#include "plugin_module.h"
#include "speed_measurement.h"
#include "test_support.h"

namespace {

// Builds a picture file for the fixture plug-ins: six magic bytes, width and height as a low byte
// followed by a zero byte, then three bytes for each pixel. A 2 by 2 picture takes 6 + 4 + 12 = 22
// bytes. Width and height must stay below 256.
std::string Picture(int width, int height) {
    std::string data(fixture::kPictureMagic, 6);
    data += static_cast<char>(width);
    data += '\0';
    data += static_cast<char>(height);
    data += '\0';
    data += std::string(static_cast<size_t>(width * height * 3), '\x7f');
    return data;
}

// Uses EXPECT because ASSERT cannot return from a function with a result. A plug-in that fails to
// load is reported, and the test still goes on with the module.
core::PluginModule Loaded(const char* name) {
    core::PluginModule module(testing_support::FixturePath(name));
    EXPECT_NE(module.Load(), 0u);
    return module;
}

// Measured times vary from run to run, so the reports are matched against the form of a time and
// not its value.
const std::string kTime = R"(\d+\.\d{3} \[sec\.\])";

TEST(SpeedMeasurement, TimesAreWholeSecondsAndTruncatedThousandths) {
    EXPECT_EQ(checks::FormatSeconds(1.25), "1.250");
    EXPECT_EQ(checks::FormatSeconds(12.0625), "12.062");
    EXPECT_EQ(checks::FormatSeconds(0.03125), "0.031");
    EXPECT_EQ(checks::FormatSeconds(2.0), "2.000");
    // This case tells truncation from rounding, which would give 0.001.
    EXPECT_EQ(checks::FormatSeconds(0.0009), "0.000");
}

TEST(SpeedMeasurement, PictureReportWithCountZeroAndWithAFailureInRepetitionFive) {
    testing_support::TempFolder folder;
    const std::string path = folder.Write("p.fx", Picture(2, 2));
    const checks::PluginInput input{path.c_str(), 0, 0};

    core::PluginModule image = Loaded("fx_image.spi");
    checks::PictureTiming none = checks::MeasurePicture(image, input, 0);
    EXPECT_EQ(none.done, 0u);
    EXPECT_LT(none.seconds, 0.1);
    const std::string report = checks::PictureReport("C:\\p\\fx.spi", none);
    EXPECT_TRUE(std::regex_match(
        report, std::regex("Plug-in\t: C:\\\\p\\\\fx\\.spi\nType\t: 00IN\n\nCount\t: 0\nTime\t: " + kTime)))
        << report;

    core::PluginModule failing = Loaded("fx_image_fails_fifth.spi");
    checks::PictureTiming broken = checks::MeasurePicture(failing, input, 100);
    EXPECT_EQ(broken.result, susie::kBrokenData);
    // Only completed repetitions count: the fifth call fails, so four are done.
    EXPECT_EQ(broken.done, 4u);
    EXPECT_NE(checks::PictureReport("fx", broken).find("\nCount\t: 100\n"), std::string::npos);
}

TEST(SpeedMeasurement, ArchiveReportCountsTheEntriesBeforeAFailure) {
    testing_support::TempFolder folder;
    const std::string path = folder.Write(
        "a.fx",
        testing_support::FixtureArchive({{"one.txt", "1"}, {"two.txt", "22"}, {"fail.txt", "x"}, {"four.txt", "4"}}));
    core::PluginModule archive = Loaded("fx_archive_faulty.spi");
    checks::ArchiveTiming timing = checks::MeasureArchive(archive, {path.c_str(), 0, 0});
    ASSERT_TRUE(timing.gotTable);
    // The third entry fails and ends the run, so four.txt is not counted although it comes after.
    EXPECT_EQ(timing.fileCount, 2u);
    EXPECT_EQ(timing.result, susie::kBrokenData);
    const std::string report = checks::ArchiveReport("fx", timing);
    // The failure leaves the report's layout as it is: both times are still there.
    EXPECT_TRUE(std::regex_match(
        report, std::regex("Plug-in\t: fx\nType\t: 00AM\n\nFileCount\t: 2\nGetArcInfo\\(\\) : " + kTime +
                           "\nGetFile\\(\\)\t: " + kTime)))
        << report;

    // Memory input: the calls get pointers into the image.
    const std::string image = testing_support::ReadFile(path);
    // This plug-in extracts all four entries, fail.txt too. The input points into image, which
    // must outlive the call.
    core::PluginModule plain = Loaded("fx_archive.spi");
    timing = checks::MeasureArchive(plain, {image.data(), static_cast<long>(image.size()), susie::kInputMemory});
    EXPECT_EQ(timing.fileCount, 4u);
    EXPECT_EQ(timing.result, susie::kSuccess);

    // No table: nothing else is measured.
    timing = checks::MeasureArchive(plain, {"no such file", 0, 0});
    // The table call has its own result, apart from the one for the extraction.
    EXPECT_FALSE(timing.gotTable);
    EXPECT_EQ(timing.tableResult, susie::kReadError);
}

// An entry that takes a tenth of a second and comes back in 64 MiB: the
// times are the plug-in's own, whether it runs here or in the host, where
// handing the block over to the program takes time the plug-in did not.
TEST(SpeedMeasurement, TimesTheCallsWhereThePluginRuns) {
    testing_support::TempFolder folder;
    const std::string path = folder.Write("a.fx", testing_support::FixtureArchive({{"huge.bin", "x"}}));
    for (bool inProcess : {true, false}) {
        SCOPED_TRACE(inProcess ? "in process" : "in the host");
        testing_support::ScopedPluginsInProcess mode(inProcess);
        core::PluginModule archive = Loaded("fx_archive_faulty.spi");
        const int64_t started = base::PerformanceTicks();
        checks::ArchiveTiming timing = checks::MeasureArchive(archive, {path.c_str(), 0, 0});
        const double whole = base::TicksToSeconds(base::PerformanceTicks() - started);
        ASSERT_EQ(timing.fileCount, 1u);
        EXPECT_GE(timing.fileSeconds, 0.09);
        if (!inProcess) {
            // Copying 64 MiB twice, and the data area grown to hold it.
            EXPECT_GT(whole - timing.archiveSeconds - timing.fileSeconds, 0.02)
                << "whole " << whole << " s, measured " << timing.fileSeconds << " s";
        }
    }
    core::PluginHost::Instance().Stop();
}

}  // namespace
