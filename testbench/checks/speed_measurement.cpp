// The timed loops of the speed measurement and the report texts.
#include "speed_measurement.h"

#include <cmath>
#include <cstdio>

#include "call_timer.h"
#include "entry_table.h"
#include "plugin_calls.h"
#include "skip_progress.h"
#include "unique_handle.h"

namespace checks {

// Times a plug-in's calls and formats the reports. MeasurePicture repeats one GetPicture, while
// MeasureArchive fetches the table once and then each entry in turn into memory. A call's time is
// read from core::LastPluginCallSeconds right after it, before another call replaces it; freeing
// the returned blocks is timed separately and added. The first failure ends a loop and its code is
// kept.
PictureTiming MeasurePicture(const core::PluginModule& plugin, const PluginInput& input, uint32_t count) {
    PictureTiming timing;
    timing.count = count;
    CallTimer freeing;
    for (uint32_t i = 0; i < count; ++i) {
        HLOCAL info = nullptr, bits = nullptr;
        int result = plugin.GetPicture(input.buffer, input.length, input.flag, &info, &bits, core::SkipProgress, 0);
        timing.seconds += core::LastPluginCallSeconds();
        freeing.Start();
        if (info) LocalFree(info);
        if (bits) LocalFree(bits);
        timing.seconds += freeing.Lap();
        if (result != susie::kSuccess) {
            timing.result = result;
            break;
        }
        // Counts successes only: if the fourth of ten calls fails, done is 3, though the fourth
        // call's time is in the sum.
        ++timing.done;
    }
    return timing;
}

ArchiveTiming MeasureArchive(const core::PluginModule& plugin, const PluginInput& input) {
    ArchiveTiming timing;
    CallTimer freeing;
    HLOCAL received = nullptr;
    timing.tableResult = plugin.GetArchiveInfo(input.buffer, input.length, input.flag, &received);
    timing.archiveSeconds = core::LastPluginCallSeconds();
    if (!received) return timing;
    timing.gotTable = true;
    base::UniqueLocal table(received);
    {
        // The view ends with this block, before table.reset() frees the memory it looks at.
        core::EntryTableView records(table.get());
        const unsigned flag = input.flag | susie::kOutputMemory;
        const bool memory = input.flag & susie::kInputMemory;
        for (size_t i = 0; i < records.Count(); ++i) {
            const uint32_t position = records[i].position;
            // Memory input: a position past the image is the plug-in's own
            // mistake and is not passed on as a pointer past the image.
            if (memory && position > static_cast<uint32_t>(input.length)) {
                timing.result = susie::kBrokenData;
                break;
            }
            // With an image of 1000 bytes and position 300, memory input passes the address of
            // byte 300 and the 700 bytes left. File input passes the path, with the position 300
            // in the length argument.
            const char* source = memory ? input.buffer + position : input.buffer;
            const long length = memory ? input.length - static_cast<long>(position) : static_cast<long>(position);
            HLOCAL bytes = nullptr;
            // With memory output the destination is the address of a handle, passed as char*.
            int result = plugin.GetFile(source, length, reinterpret_cast<char*>(&bytes), flag, core::SkipProgress, 0);
            timing.fileSeconds += core::LastPluginCallSeconds();
            freeing.Start();
            if (bytes) LocalFree(bytes);
            timing.fileSeconds += freeing.Lap();
            if (result != susie::kSuccess) {
                timing.result = result;
                break;
            }
            ++timing.fileCount;
        }
    }
    // Freeing the table counts towards the file time, not the archive time.
    freeing.Start();
    table.reset();
    timing.fileSeconds += freeing.Lap();
    return timing;
}

std::string FormatSeconds(double seconds) {
    const double whole = std::trunc(seconds);
    // Cut off, not rounded: 1.9996 gives 1.999, where rounding would give 1000 thousandths and a
    // fourth digit.
    const double thousandths = std::trunc((seconds - whole) * 1000.0);
    char text[64];
    std::snprintf(text, sizeof text, "%.0f.%03d", whole, static_cast<int>(thousandths));
    return text;
}

std::string PictureReport(const std::string& pluginPath, const PictureTiming& timing) {
    return "Plug-in\t: " + pluginPath + "\nType\t: 00IN\n\nCount\t: " + std::to_string(timing.count) +
           "\nTime\t: " + FormatSeconds(timing.seconds) + " [sec.]";
}

std::string ArchiveReport(const std::string& pluginPath, const ArchiveTiming& timing) {
    return "Plug-in\t: " + pluginPath + "\nType\t: 00AM\n\nFileCount\t: " + std::to_string(timing.fileCount) +
           "\nGetArcInfo() : " + FormatSeconds(timing.archiveSeconds) +
           " [sec.]\nGetFile()\t: " + FormatSeconds(timing.fileSeconds) + " [sec.]";
}

}  // namespace checks
