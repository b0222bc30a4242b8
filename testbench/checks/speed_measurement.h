// The speed measurement without its windows: an image plug-in decoding the
// input a number of times, or an archive plug-in reading its table once
// and then every entry to memory once. What counts is the time each call
// spent inside the plug-in, timed where the plug-in runs (without handing
// input and results over to the plug-in host and back), and the freeing of
// what the calls return.
#pragma once

#include <cstdint>
#include <string>

#include "archive_comparison.h"
#include "plugin_module.h"

namespace checks {

struct PictureTiming {
    uint32_t count = 0;            // repetitions asked for
    uint32_t done = 0;             // repetitions that succeeded before a failure
    int result = susie::kSuccess;  // the failing repetition's code
    double seconds = 0;
};

// GetPicture count times (the plug-in must be a loaded image plug-in);
// the first failure ends the loop.
PictureTiming MeasurePicture(const core::PluginModule& plugin, const PluginInput& input, uint32_t count);

struct ArchiveTiming {
    bool gotTable = false;  // false: nothing else was measured
    int tableResult = susie::kSuccess;
    uint32_t fileCount = 0;        // records extracted without error
    int result = susie::kSuccess;  // the failing GetFile's code
    double archiveSeconds = 0;
    double fileSeconds = 0;
};

// GetArchiveInfo, then GetFile to memory for every record of the returned
// table (file input: the path and the record's position; memory input: the
// image advanced by the position, the size less it); the first failure
// ends the walk.
ArchiveTiming MeasureArchive(const core::PluginModule& plugin, const PluginInput& input);

// Whole seconds, a point, and the thousandths truncated: 1.250, 0.031.
std::string FormatSeconds(double seconds);

// The report texts, lines joined by line feeds, none at the end.
std::string PictureReport(const std::string& pluginPath, const PictureTiming& timing);
std::string ArchiveReport(const std::string& pluginPath, const ArchiveTiming& timing);

}  // namespace checks
